// Screenshots: writes what the screen buffer shows as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshots {
 public:
  // The screen buffer as PNG bytes (empty with a logged error on failure).
  static std::vector<std::uint8_t> EncodeScreenPNG();
  // Writes the screen buffer to `path` (replacing it safely); false with a
  // logged error naming the file when it can't be written.
  static bool Capture(const std::string& path);
};

}  // namespace engine
