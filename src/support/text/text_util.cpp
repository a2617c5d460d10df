/*
 * Handles UTF-8 text at the byte level. DecodeAt is the common base: trimming uses it to recognise
 * multi-byte white space from either end, and IsValidUtf8 steps through a whole text with it.
 * Functions that return a string_view return part of their argument, so the caller has to keep the
 * original characters alive.
 */
#include "support/text/text_util.h"

#include <cstdint>

namespace Nivo::Txt {
namespace {

// The bytes of multi-byte UTF-8 characters are all 0x80 or above, outside A to Z, so they pass
// through unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAsciiWhiteSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// True for the code points that count as white space besides ASCII.
bool IsWideWhiteSpace(std::uint32_t cp) {
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Decodes the well-formed code point that starts at `i`; its length in
// *length, 0 when the bytes there are not well-formed UTF-8.
std::uint32_t DecodeAt(std::string_view s, std::size_t i, std::size_t* length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  *length = 0;
  if (c < 0x80) {
    *length = 1;
    return c;
  }
  std::size_t n;
  std::uint32_t cp;
  // The lowest code point that needs n bytes, used to refuse overlong forms: C0 80 decodes to 0,
  // which is below 0x80.
  std::uint32_t min;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, so a sequence cut off by the end of the text is not read past it.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *length = n;
  return cp;
}

// The length of the white space character that ends just before `end`, 0 for none.
std::size_t WhiteSpaceBefore(std::string_view s, std::size_t end) {
  if (end == 0) return 0;
  if (IsAsciiWhiteSpace(static_cast<unsigned char>(s[end - 1]))) return 1;
  // The wide white space characters take two or three bytes, so longer ones aren't tried. For E3
  // 80 80 (U+3000), n = 2 lands on a continuation byte and fails, then n = 3 decodes the whole
  // character.
  for (std::size_t n = 2; n <= 3 && n <= end; ++n) {
    std::size_t length = 0;
    const std::uint32_t cp = DecodeAt(s, end - n, &length);
    if (length == n) return IsWideWhiteSpace(cp) ? n : 0;
  }
  return 0;
}

std::size_t WhiteSpaceAt(std::string_view s, std::size_t i) {
  if (IsAsciiWhiteSpace(static_cast<unsigned char>(s[i]))) return 1;
  std::size_t length = 0;
  const std::uint32_t cp = DecodeAt(s, i, &length);
  return (length > 1 && IsWideWhiteSpace(cp)) ? length : 0;
}

}  // namespace

std::string LowerInvariant(std::string_view text) {
  std::string out;
  LowerInvariantInto(text, out);
  return out;
}

void LowerInvariantInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = LowerAscii(text[i]);
}

bool IsLowerInvariant(std::string_view text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return false;
  return true;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = WhiteSpaceAt(text, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t n = WhiteSpaceBefore(text, end);
    // end must not drop below begin, or the length passed to substr would wrap around.
    if (n == 0 || end - n < begin) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

bool HasAsciiLetter(std::string_view text) {
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

std::string UnescapeNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound keeps a backslash at the very end of the text as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string_view FoldVariantKey(std::string_view key) {
  std::size_t digits = 0;
  while (digits < key.size() && key[key.size() - 1 - digits] >= '0' && key[key.size() - 1 - digits] <= '9') ++digits;
  // Besides the digits there must be room for "_v". Without this test "v2" would give v = 0 and
  // key[v - 1] would lie outside the key.
  if (digits == 0 || key.size() < digits + 2) return key;
  const std::size_t v = key.size() - digits - 1;
  if ((key[v] != 'v' && key[v] != 'V') || key[v - 1] != '_') return key;
  // "hello_v2" has one digit, so v = 6, key[5] is the underscore and the first five characters
  // remain.
  return key.substr(0, v - 1);
}

std::string_view StripByteOrderMark(std::string_view text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    return text.substr(3);
  return text;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    DecodeAt(text, i, &length);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace Nivo::Txt
