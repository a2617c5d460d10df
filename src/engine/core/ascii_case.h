// Ascii case: comparing names (enum values in data files, objects in the
// hierarchy) with ASCII letters folded to lower case; other bytes compare as
// they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace engine
