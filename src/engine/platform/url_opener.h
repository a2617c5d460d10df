// The desktop's URL opener: hands an address to xdg-open as a single
// argument (no shell), for Application::OpenURL in a window.
#pragma once

#include <string>

namespace engine {

bool OpenWithDesktop(const std::string& url);
// Makes Application::OpenURL use OpenWithDesktop.
void InstallDesktopUrlOpener();

}  // namespace engine
