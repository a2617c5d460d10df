/*
 * Run does the whole layout: it parses the rich text, measures each character, splits the
 * characters into lines and, when given a mesh, places one quad per visible glyph. Fonts are asked
 * in pixels, and the results are divided by the pixel density, so line breaking and placement work
 * in canvas units. Populate repeats Run when the atlas changed under it, while the preferred sizes
 * call it without a mesh and get only the measurements.
 */
#include "engine/ui/text_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"

namespace engine {
namespace {

// Characters that allow a line break on either side without a space: CJK ideographs, kana, Hangul
// syllables and fullwidth forms.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// One character with its measures in canvas units; the glyph itself stays in pixels.
struct Laid {
  RichChar rc;
  Font::Glyph glyph;
  float advance = 0.0f;  // canvas units
  float lineHeight = 0.0f;
  float ascent = 0.0f;
  bool space = false;
  bool newline = false;
};

// A range of indices into the laid characters. The newline that ends a line belongs to no range,
// and the width leaves out trailing spaces.
struct Line {
  std::size_t begin = 0, end = 0;  // [begin, end)
  float width = 0.0f;
  float height = 0.0f;
  float ascent = 0.0f;
};

TextLayoutResult Run(std::string_view text, const TextGenerationSettings& s, const Rect& rect, VertexHelper* mesh,
                     float wrapWidth) {
  TextLayoutResult result;
  Font* font = s.font;
  if (!font) return result;
  const float ppu = s.pixelsPerUnit > 0.0f && std::isfinite(s.pixelsPerUnit) ? s.pixelsPerUnit : 1.0f;
  std::vector<RichChar> chars = ParseRichText(text, s.richText, s.color, s.bold, s.italic, s.fontSize);
  std::vector<Laid> laid;
  laid.reserve(chars.size());
  for (const RichChar& rc : chars) {
    // Dropped, so that a carriage return with a line feed gives one break.
    if (rc.code == '\r') continue;
    Laid l;
    l.rc = rc;
    // Size 14 at 2 pixels per unit is rasterized at 28 pixels. The clamp limits the laid-out size
    // too: size 300 at the same density is held to 512 pixels and measures as 256.
    int px = static_cast<int>(std::lround(std::clamp(rc.size * ppu, 1.0f, 512.0f)));
    l.lineHeight = font->LineHeight(px) / ppu;
    l.ascent = font->Ascender(px) / ppu;
    if (rc.code == '\n') {
      l.newline = true;
    } else if (rc.code == '\t') {
      // A tab advances by four spaces, and its zero width keeps it from drawing a quad.
      l.glyph = font->GetGlyph(U' ', px, rc.bold);
      l.advance = l.glyph.advance * 4.0f / ppu;
      l.glyph.width = 0;
      l.space = true;
    } else {
      l.glyph = font->GetGlyph(rc.code, px, rc.bold);
      l.advance = l.glyph.advance / ppu;
      l.space = rc.code == ' ' || rc.code == 0x3000;
    }
    laid.push_back(l);
  }

  // Lines.
  std::vector<Line> lines;
  const bool wrap = wrapWidth >= 0.0f;
  Line cur;
  float x = 0.0f;
  std::size_t lastBreak = 0;  // a break may come before this index (0: none)
  auto finish = [&](std::size_t end) {
    cur.end = end;
    float w = 0.0f, trailing = 0.0f;
    cur.height = 0.0f;
    cur.ascent = 0.0f;
    for (std::size_t k = cur.begin; k < end; ++k) {
      w += laid[k].advance;
      // Grows over a run of spaces and resets at any other character. Advances 10, 10 and two
      // spaces of 5 give w 30 and trailing 10, so the width is 20 and alignment ignores the
      // spaces.
      trailing = laid[k].space ? trailing + laid[k].advance : 0.0f;
      cur.height = std::max(cur.height, laid[k].lineHeight);
      cur.ascent = std::max(cur.ascent, laid[k].ascent);
    }
    cur.width = w - trailing;
    // An empty line takes its height from the newline that ended it, or from the last character
    // when the text ends in a newline.
    if (cur.height == 0.0f) {
      std::size_t k = std::min(end, laid.size() - 1);
      if (!laid.empty()) {
        cur.height = laid[k].lineHeight;
        cur.ascent = laid[k].ascent;
      }
    }
    lines.push_back(cur);
  };
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const Laid& l = laid[i];
    if (l.newline) {
      finish(i);
      cur = Line{};
      cur.begin = i + 1;
      x = 0.0f;
      lastBreak = 0;
      continue;
    }
    bool breakBefore = i > cur.begin && (IsCjk(l.rc.code) || IsCjk(laid[i - 1].rc.code) || laid[i - 1].space);
    if (breakBefore && !l.space) lastBreak = i;
    // Spaces never cause a wrap; they hang past the edge. Requiring i to be past the line's begin
    // keeps at least one character on a line, however narrow the width.
    if (wrap && !l.space && i > cur.begin && x + l.advance > wrapWidth + 1e-3f) {
      // Without a break opportunity the word itself is cut before this character.
      std::size_t at = lastBreak > cur.begin ? lastBreak : i;
      finish(at);
      cur = Line{};
      cur.begin = at;
      lastBreak = 0;
      x = 0.0f;
      // Characters after the break move to the new line, so their advances are counted again. With
      // a width of 50 and advances of 10, "aaa bbb" overflows at the second b; the line breaks
      // before the first b, and x restarts at 10.
      for (std::size_t k = at; k < i; ++k) x += laid[k].advance;
    }
    x += l.advance;
  }
  if (!laid.empty() || lines.empty()) finish(laid.size());

  // Heights and truncation.
  float total = 0.0f;
  // Spacing scales all lines but the first: three lines of 20 at 1.5 give 20 + 30 + 30 = 80.
  for (std::size_t i = 0; i < lines.size(); ++i) total += i == 0 ? lines[i].height : lines[i].height * s.lineSpacing;
  result.height = laid.empty() ? 0.0f : total;
  result.lines = laid.empty() ? 0 : static_cast<int>(lines.size());
  for (const Line& ln : lines) result.width = std::max(result.width, ln.width);
  if (!mesh) return result;

  std::size_t visible = lines.size();
  float used = result.height;
  if (s.truncate) {
    used = 0.0f;
    visible = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      float h = i == 0 ? lines[i].height : lines[i].height * s.lineSpacing;
      // Only whole lines are kept, so a rectangle lower than the first line shows none. The small
      // tolerance absorbs rounding.
      if (used + h > rect.height + 1e-3f) break;
      used += h;
      ++visible;
    }
  }
  result.visibleLines = laid.empty() ? 0 : static_cast<int>(visible);
  // Shares out the free height: with 100 available and 60 used, middle alignment starts 20 below
  // the top. Overflowing text makes it negative and sticks out on both sides.
  float top = rect.yMax() - (rect.height - used) * VerticalAlignment(s.alignment);
  float hAlign = HorizontalAlignment(s.alignment);
  Texture2D* atlas = font->atlas();
  float aw = atlas ? static_cast<float>(atlas->width()) : 1.0f;
  float ah = atlas ? static_cast<float>(atlas->height()) : 1.0f;
  float lineTop = top;
  for (std::size_t li = 0; li < visible; ++li) {
    const Line& ln = lines[li];
    // Adds the extra spacing above the line; with the height subtracted after it, a line of 20 at
    // 1.5 takes 10 + 20, matching the total above.
    if (li > 0) lineTop -= (ln.height * s.lineSpacing - ln.height);
    float baseline = lineTop - ln.ascent;
    float pen = rect.xMin() + (rect.width - ln.width) * hAlign;
    for (std::size_t k = ln.begin; k < ln.end; ++k) {
      const Laid& l = laid[k];
      const Font::Glyph& g = l.glyph;
      if (g.width > 0 && g.height > 0) {
        float left = pen + g.bearingX / ppu;
        float gTop = baseline + g.bearingY / ppu;
        float right = left + static_cast<float>(g.width) / ppu;
        float bottom = gTop - static_cast<float>(g.height) / ppu;
        // Italics are slanted by moving the top edge right by a fifth of the glyph's height: 4 for
        // a height of 20.
        float skew = l.rc.italic ? (gTop - bottom) * 0.2f : 0.0f;
        Vector2 uv0(static_cast<float>(g.x) / aw, static_cast<float>(g.y) / ah);
        Vector2 uv1(static_cast<float>(g.x + g.width) / aw, static_cast<float>(g.y + g.height) / ah);
        UIVertex q[4] = {{Vector3(left, bottom, 0.0f), l.rc.color, Vector2(uv0.x, uv0.y)},
                         {Vector3(left + skew, gTop, 0.0f), l.rc.color, Vector2(uv0.x, uv1.y)},
                         {Vector3(right + skew, gTop, 0.0f), l.rc.color, Vector2(uv1.x, uv1.y)},
                         {Vector3(right, bottom, 0.0f), l.rc.color, Vector2(uv1.x, uv0.y)}};
        mesh->AddQuad(q);
        ++result.glyphQuads;
      }
      pen += l.advance;
    }
    lineTop -= ln.height;
  }
  return result;
}

}  // namespace

TextLayoutResult TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings,
                                         const Rect& rect, VertexHelper* mesh) {
  if (!settings.font) return {};
  // Glyphs added on the way may rebuild the atlas; then lay out again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Compared again after Run: if it changed, quads already placed may point to old atlas
    // positions, so the mesh is cleared and filled again.
    int generation = settings.font->atlasGeneration();
    if (mesh) mesh->Clear();
    TextLayoutResult r = Run(text, settings, rect, mesh, settings.wrap ? rect.width : -1.0f);
    if (settings.font->atlasGeneration() == generation) return r;
  }
  // After three changed attempts, a fourth layout is returned without a check.
  if (mesh) mesh->Clear();
  return Run(text, settings, rect, mesh, settings.wrap ? rect.width : -1.0f);
}

float TextGenerator::PreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  // With wrapping off only newlines split the text, so this is the width of its longest line.
  return Run(text, settings, Rect(), nullptr, -1.0f).width;
}

float TextGenerator::PreferredHeight(std::string_view text, const TextGenerationSettings& settings, float wrapWidth) {
  // The empty rectangle does no harm, as Run reads it only when there is a mesh.
  return Run(text, settings, Rect(), nullptr, wrapWidth).height;
}

}  // namespace engine
