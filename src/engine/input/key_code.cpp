/*
 * Maps key codes to names and back through one table, by index one way and by linear search the
 * other.
 */
#include "engine/input/key_code.h"

#include <array>

namespace engine {
namespace {

// Expands the same list as the enum, so a code's value is its index here.
constexpr std::array<const char*, kKeyCodeCount> kNames = {
#define ENGINE_KEY_NAME(name) #name,
    ENGINE_KEY_CODES(ENGINE_KEY_NAME)
#undef ENGINE_KEY_NAME
};

}  // namespace

const char* KeyCodeName(KeyCode code) {
  const int i = static_cast<int>(code);
  if (i < 0 || i >= kKeyCodeCount) return "Unknown";
  return kNames[static_cast<std::size_t>(i)];
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (name == kNames[static_cast<std::size_t>(i)]) return static_cast<KeyCode>(i);
  return std::nullopt;
}

}  // namespace engine
