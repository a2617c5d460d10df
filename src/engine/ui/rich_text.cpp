/*
 * Turns marked-up UTF-8 into a flat list of characters, each carrying its final style. The text is
 * decoded first, so the tag reader works on code points and not bytes. Opening tags push onto a
 * style stack and closing tags pop it; a tag that cannot be read falls through and is emitted
 * character by character. Colour values go through ParseHtmlColor.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <charconv>
#include <string>

namespace engine {

std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // The second test finds a sequence cut off by the end of the string, so the loop below stays
    // within it.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      // Skips just the lead byte, so what follows is read afresh: C3 41 gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Leaves out untouched when it returns false.
bool ParseHtmlColor(std::string_view t, Color& out) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (!t.empty() && t.front() == '#') {
    t.remove_prefix(1);
    std::vector<int> d;
    for (char c : t) {
      int v = hex(c);
      if (v < 0) return false;
      d.push_back(v);
    }
    if (d.size() == 3 || d.size() == 4) {
      // Dividing by 15 equals doubling the digit: 8 gives 8/15, the same as 0x88/255. Without an
      // alpha digit the colour is opaque.
      out = Color(d[0] / 15.0f, d[1] / 15.0f, d[2] / 15.0f, d.size() == 4 ? d[3] / 15.0f : 1.0f);
      return true;
    }
    if (d.size() == 6 || d.size() == 8) {
      auto byte = [&](int i) { return static_cast<float>(d[static_cast<std::size_t>(i)] * 16 + d[static_cast<std::size_t>(i) + 1]) / 255.0f; };
      out = Color(byte(0), byte(2), byte(4), d.size() == 8 ? byte(6) : 1.0f);
      return true;
    }
    return false;
  }
  std::string name;
  // Makes names case-insensitive. The cast matters because tolower is undefined for negative char
  // values.
  for (char c : t) name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  struct Named {
    const char* name;
    Color color;
  };
  static const Named table[] = {
      {"red", Color(1, 0, 0)},         {"green", Color(0, 128 / 255.0f, 0)}, {"blue", Color(0, 0, 1)},
      {"white", Color(1, 1, 1)},       {"black", Color(0, 0, 0)},           {"yellow", Color(1, 1, 0)},
      {"cyan", Color(0, 1, 1)},        {"aqua", Color(0, 1, 1)},            {"magenta", Color(1, 0, 1)},
      {"fuchsia", Color(1, 0, 1)},     {"grey", Color(0.5f, 0.5f, 0.5f)},   {"gray", Color(0.5f, 0.5f, 0.5f)},
      {"orange", Color(1, 165 / 255.0f, 0)}, {"purple", Color(128 / 255.0f, 0, 128 / 255.0f)},
      {"brown", Color(165 / 255.0f, 42 / 255.0f, 42 / 255.0f)}, {"lime", Color(0, 1, 0)},
      {"navy", Color(0, 0, 128 / 255.0f)}, {"olive", Color(128 / 255.0f, 128 / 255.0f, 0)},
      {"silver", Color(192 / 255.0f, 192 / 255.0f, 192 / 255.0f)}, {"teal", Color(0, 128 / 255.0f, 128 / 255.0f)},
      {"maroon", Color(128 / 255.0f, 0, 0)}, {"clear", Color(0, 0, 0, 0)},
  };
  for (const Named& n : table)
    if (name == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

std::vector<RichChar> ParseRichText(std::string_view text, bool rich, const Color& baseColor, bool baseBold,
                                    bool baseItalic, float baseSize) {
  std::vector<char32_t> codes = DecodeUtf8(text);
  std::vector<RichChar> out;
  out.reserve(codes.size());
  struct Style {
    enum Kind { Bold, Italic, ColorTag, Size } kind;
    Color color;
    float size;
  };
  std::vector<Style> stack;
  // Rebuilds the style from the base on each call, so popping a tag brings back what was there
  // before. Later entries win for colour and size.
  auto current = [&] {
    RichChar rc;
    rc.color = baseColor;
    rc.bold = baseBold;
    rc.italic = baseItalic;
    rc.size = baseSize;
    for (const Style& s : stack) {
      if (s.kind == Style::Bold) rc.bold = true;
      if (s.kind == Style::Italic) rc.italic = true;
      // The base alpha still applies, so fading the whole text also fades coloured parts: 0.5
      // times 0.5 gives 0.25.
      if (s.kind == Style::ColorTag) rc.color = Color(s.color.r, s.color.g, s.color.b, s.color.a * baseColor.a);
      if (s.kind == Style::Size) rc.size = s.size;
    }
    return rc;
  };
  // Reads a tag starting at codes[i] == '<'; returns the index after '>' or i.
  auto readTag = [&](std::size_t i) -> std::size_t {
    std::size_t end = i + 1;
    while (end < codes.size() && codes[end] != '>' && codes[end] != '<' && end - i < 64) ++end;
    // No '>' before another '<', the length limit or the end of the text: not a tag.
    if (end >= codes.size() || codes[end] != '>') return i;
    std::string tag;
    for (std::size_t k = i + 1; k < end; ++k) {
      // Keys and values are ASCII, and a larger code would not fit the cast to char.
      if (codes[k] > 0x7F) return i;
      tag.push_back(static_cast<char>(codes[k]));
    }
    bool closing = !tag.empty() && tag[0] == '/';
    std::string body = closing ? tag.substr(1) : tag;
    std::string key = body.substr(0, body.find('='));
    std::string value = body.find('=') == std::string::npos ? std::string() : body.substr(body.find('=') + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    Style::Kind kind;
    if (key == "b")
      kind = Style::Bold;
    else if (key == "i")
      kind = Style::Italic;
    else if (key == "color")
      kind = Style::ColorTag;
    else if (key == "size")
      kind = Style::Size;
    else
      return i;
    if (closing) {
      // Tags must close in reverse order: in "<b><i>x</b>" the last tag stays as text because
      // italic is on top.
      if (!value.empty() || stack.empty() || stack.back().kind != kind) return i;
      stack.pop_back();
      return end + 1;
    }
    Style s{kind, Color(), 0.0f};
    if (kind == Style::ColorTag) {
      if (!ParseHtmlColor(value, s.color)) return i;
    } else if (kind == Style::Size) {
      float v = 0.0f;
      auto r = std::from_chars(value.data(), value.data() + value.size(), v);
      // The number must use up the whole value, so "12px" is refused. The negated comparison also
      // rejects NaN.
      if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !(v > 0.0f) || v > 1000.0f) return i;
      s.size = v;
    } else if (!value.empty()) {
      return i;
    }
    stack.push_back(s);
    return end + 1;
  };
  std::size_t i = 0;
  while (i < codes.size()) {
    if (rich && codes[i] == '<') {
      std::size_t next = readTag(i);
      // An unchanged index means plain text; the '<' is then emitted below, which keeps the loop
      // moving.
      if (next != i) {
        i = next;
        continue;
      }
    }
    RichChar rc = current();
    rc.code = codes[i];
    out.push_back(rc);
    ++i;
  }
  return out;
}

}  // namespace engine
