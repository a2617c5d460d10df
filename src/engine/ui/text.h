// Text: a UI label. Draws a UTF-8 string with a font (the default CJK font
// when none is set) at a size in canvas units, aligned in its rectangle,
// wrapped or overflowing horizontally, truncated or overflowing vertically,
// with line spacing and the rich-text tags <b>, <i>, <color=..> and
// <size=..>. It reports its preferred size to layouts.
#pragma once

#include <string>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_interfaces.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/text_generator.h"

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
ENGINE_ENUM(FontStyle, Normal, Bold, Italic, BoldAndItalic)
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
ENGINE_ENUM(HorizontalWrapMode, Wrap, Overflow)
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
ENGINE_ENUM(VerticalWrapMode, Truncate, Overflow)

// The stages a UI element can be rebuilt for (all rebuild at once here).
enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

class Text : public Graphic, public ILayoutElement {
  ENGINE_COMPONENT(Text)
  ENGINE_FIELDS(Text, FIELD_BASE(Graphic), FIELD_AS("text", text_), FIELD_AS("font", font_),
                FIELD_AS("fontSize", fontSize_), FIELD_AS("fontStyle", fontStyle_),
                FIELD_AS("lineSpacing", lineSpacing_), FIELD_AS("supportRichText", supportRichText_),
                FIELD_AS("alignment", alignment_), FIELD_AS("horizontalOverflow", horizontalOverflow_),
                FIELD_AS("verticalOverflow", verticalOverflow_))

 public:
  Text() = default;
  Text(const Text& other) = default;

  const std::string& text() const { return text_; }
  void set_text(std::string value);
  // The font set, or the default font.
  Font* font() const;
  void set_font(Font* f);
  int fontSize() const { return fontSize_; }
  // At least 1 (smaller sizes are raised to 1 with a logged error).
  void set_fontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void set_fontStyle(FontStyle s);
  float lineSpacing() const { return lineSpacing_; }
  void set_lineSpacing(float v);
  bool supportRichText() const { return supportRichText_; }
  void set_supportRichText(bool v);
  TextAnchor alignment() const { return alignment_; }
  void set_alignment(TextAnchor a);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void set_horizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void set_verticalOverflow(VerticalWrapMode m);

  // Screen pixels per canvas unit (glyphs are rasterized at that density).
  float pixelsPerUnit() const;
  // Builds the glyph mesh now (for any stage: they are all one here).
  void Rebuild(CanvasUpdate update = CanvasUpdate::LatePreRender);
  // Lines and glyph quads of the last build.
  const TextLayoutResult& lastLayout() const { return layout_; }

  Texture* mainTexture() const override;

  float minWidth() const override { return 0.0f; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1.0f; }
  float minHeight() const override { return 0.0f; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1.0f; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  bool MeshOutdated() const override;

 private:
  TextGenerationSettings Settings() const;

  std::string text_;
  Ref<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1.0f;
  bool supportRichText_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  TextLayoutResult layout_;
  int atlasGeneration_ = -1;
  float builtPixelsPerUnit_ = 0.0f;
  const Font* builtFont_ = nullptr;
};

}  // namespace engine
