#include "engine/platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/application.h"

extern char** environ;

namespace engine {

bool OpenWithDesktop(const std::string& url) {
  std::string program = "xdg-open";
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // Reap the opener when it ends, without holding up the game.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

void InstallDesktopUrlOpener() { Application::set_urlOpener(OpenWithDesktop); }

}  // namespace engine
