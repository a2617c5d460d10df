// Rich text: splits a UTF-8 string into characters with their colour, bold
// flag and size scale, reading the <b>, <i>, <color=...> and <size=...>
// tags (closed by </b>, </i>, </color>, </size>). A tag that is not one of
// these, or a closing tag with nothing open, is kept as plain text.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math/color.h"

namespace engine {

struct RichChar {
  char32_t code = 0;
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 0.0f;  // font size in canvas units
};

// Decodes UTF-8 (bad bytes become U+FFFD).
std::vector<char32_t> DecodeUtf8(std::string_view text);

// The characters of `text` with the base style; tags are read when `rich`.
std::vector<RichChar> ParseRichText(std::string_view text, bool rich, const Color& baseColor, bool baseBold,
                                    bool baseItalic, float baseSize);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, white,
// black, yellow, cyan, magenta, grey/gray, orange, purple, brown, lime, ...).
bool ParseHtmlColor(std::string_view text, Color& out);

}  // namespace engine
