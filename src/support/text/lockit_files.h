// Reading the text tables' resources: the one place where the tables touch
// the resources folder (Application::streamingAssetsPath()/Resources).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Nivo::Txt {

// The raw bytes of the resource at `path` ("lockit/global"), or none when no
// file answers to it. A file that exists but can't be read is logged.
std::optional<std::string> LoadLockitResource(std::string_view path);

}  // namespace Nivo::Txt
