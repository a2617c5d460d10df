// The preferences file format: a readable JSON document holding typed values
// by key, with an entry count and a CRC-32 of the entries so that a file that
// was cut short or damaged, yet still parses, is recognised. See docs/prefs.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// Files larger than this are refused on load and never written.
inline constexpr std::size_t kMaxPrefsFileBytes = 64u << 20;

// The file text for a store. Every key and string must be valid UTF-8.
std::string SerializePrefs(const PrefMap& values);

// Reads file text back. On failure *problem says what is wrong (for the log)
// and *values is left empty.
bool ParsePrefs(std::string_view text, PrefMap* values, std::string* problem);

// True for well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF), which is what a JSON text can carry.
bool IsValidUtf8(std::string_view text);

// CRC-32 (the zlib / PNG polynomial) of the bytes.
std::uint32_t Crc32(std::string_view bytes);

}  // namespace engine
