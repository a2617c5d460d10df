// TextGenerator: lays out a (rich) string in a rectangle: glyph advances at
// the canvas's pixel density, word wrap (CJK characters break anywhere),
// explicit line breaks, line spacing, alignment, and truncation of lines
// that don't fit; emits one textured quad per visible glyph.
#pragma once

#include <string_view>

#include "engine/core/math/color.h"
#include "engine/core/math/rect.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Font;

struct TextGenerationSettings {
  Font* font = nullptr;
  float fontSize = 14.0f;      // canvas units
  float pixelsPerUnit = 1.0f;  // screen pixels per canvas unit (glyphs are rasterized at that size)
  bool bold = false;
  bool italic = false;
  Color color = Color::white();
  bool richText = true;
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;       // horizontal overflow: wrap at the rectangle's width
  bool truncate = true;   // vertical overflow: drop lines below the rectangle
};

struct TextLayoutResult {
  float width = 0.0f;   // the widest line laid out
  float height = 0.0f;  // all lines, before truncation
  int lines = 0;
  int visibleLines = 0;
  int glyphQuads = 0;
};

class TextGenerator {
 public:
  // Lays out `text` in `rect`; quads go to `mesh` when given.
  static TextLayoutResult Populate(std::string_view text, const TextGenerationSettings& settings, const Rect& rect,
                                   VertexHelper* mesh);
  // The size the text wants: the widest line unwrapped, and the height when
  // wrapped at `wrapWidth` (no wrap when negative).
  static float PreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  static float PreferredHeight(std::string_view text, const TextGenerationSettings& settings, float wrapWidth);
};

}  // namespace engine
