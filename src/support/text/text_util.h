// Text helpers of the text tables: lower-casing, trimming and the key rules.
// None of them depends on the process locale: lower-casing changes only the
// ASCII letters A to Z, and trimming removes the Unicode white space
// characters (ASCII blanks and controls, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000) from both ends of UTF-8
// text.
#pragma once

#include <string>
#include <string_view>

namespace Nivo::Txt {

// `text` with A-Z turned into a-z; every other byte is kept.
std::string LowerInvariant(std::string_view text);
// Lower-cases `text` into `out` (reusing its capacity).
void LowerInvariantInto(std::string_view text, std::string& out);
// True when `text` holds no A-Z (lower-casing would not change it).
bool IsLowerInvariant(std::string_view text);
// `text` without the white space at both ends.
std::string_view TrimWhiteSpace(std::string_view text);
// True when `text` holds an ASCII letter a-z or A-Z.
bool HasAsciiLetter(std::string_view text);
// Every two-character sequence backslash n becomes a line feed.
std::string UnescapeNewlines(std::string_view text);
// A key ending in "_v" and digits (the "_v" in either case) without that
// ending: "hello_v2" is "hello", "a_v1_v2" is "a_v1". Other keys are kept.
std::string_view FoldVariantKey(std::string_view key);
// `text` without a leading UTF-8 byte-order mark.
std::string_view StripByteOrderMark(std::string_view text);
// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

}  // namespace Nivo::Txt
