/*
 * Setters store a value and mark the vertices dirty; OnPopulateMesh later packs the fields into
 * settings and lets TextGenerator fill the mesh. It also records the font, atlas generation and
 * pixel density used, which MeshOutdated compares with the current ones. The preferred sizes run
 * the same generator without a mesh, so measuring and drawing share one layout.
 */
#include "engine/ui/text.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Text::set_text(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  SetVerticesDirty();
}

Font* Text::font() const {
  if (Font* f = font_.get()) return f;
  return Font::GetDefault();
}

void Text::set_font(Font* f) {
  font_ = f;
  SetVerticesDirty();
}

void Text::set_fontSize(int size) {
  if (size < 1) {
    Debug::LogError("Text '" + (gameObject() ? gameObject()->name() : std::string()) + "': font size " +
                    std::to_string(size) + " is below 1; 1 is used");
    size = 1;
  }
  fontSize_ = size;
  SetVerticesDirty();
}

void Text::set_fontStyle(FontStyle s) {
  fontStyle_ = s;
  SetVerticesDirty();
}
void Text::set_lineSpacing(float v) {
  // NaN or infinity would spread into every line position after the first, so the old spacing is
  // kept.
  if (!std::isfinite(v)) return;
  lineSpacing_ = v;
  SetVerticesDirty();
}
void Text::set_supportRichText(bool v) {
  supportRichText_ = v;
  SetVerticesDirty();
}
void Text::set_alignment(TextAnchor a) {
  alignment_ = a;
  SetVerticesDirty();
}
void Text::set_horizontalOverflow(HorizontalWrapMode m) {
  horizontalOverflow_ = m;
  SetVerticesDirty();
}
void Text::set_verticalOverflow(VerticalWrapMode m) {
  verticalOverflow_ = m;
  SetVerticesDirty();
}

float Text::pixelsPerUnit() const {
  Canvas* c = canvas();
  float s = c ? c->scaleFactor() : 1.0f;
  // The generator divides by this value, so a zero, negative or non-finite scale becomes 1.
  return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

TextGenerationSettings Text::Settings() const {
  TextGenerationSettings s;
  s.font = font();
  // Held to at least 1 here too, whatever the field contains.
  s.fontSize = static_cast<float>(fontSize_ < 1 ? 1 : fontSize_);
  s.pixelsPerUnit = pixelsPerUnit();
  s.bold = fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
  s.italic = fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
  s.color = color_;
  s.richText = supportRichText_;
  s.lineSpacing = lineSpacing_;
  s.alignment = alignment_;
  s.wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow_ == VerticalWrapMode::Truncate;
  return s;
}

Texture* Text::mainTexture() const {
  Font* f = font();
  return f ? f->atlas() : nullptr;
}

void Text::Rebuild(CanvasUpdate /*update*/) {
  // Marked dirty first, so that GetMesh builds anew even when no setter was called.
  SetVerticesDirty();
  GetMesh();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  TextGenerationSettings s = Settings();
  // Cleared before the early return, so that an empty text does not keep reporting the lines of
  // the previous build.
  layout_ = TextLayoutResult{};
  // Recorded before the early return as well: without a font, MeshOutdated then compares null with
  // null and asks for no rebuild.
  builtFont_ = s.font;
  if (!s.font || text_.empty()) return;
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  layout_ = TextGenerator::Populate(text_, s, r, &vh);
  // Read after Populate, because laying out can itself add glyphs and raise the generation; an
  // earlier reading would make the new mesh look outdated at once.
  atlasGeneration_ = s.font->atlasGeneration();
  builtPixelsPerUnit_ = s.pixelsPerUnit;
  builtFont_ = s.font;
}

bool Text::MeshOutdated() const {
  Font* f = font();
  if (f != builtFont_) return true;
  if (!f) return false;
  // A new generation means the glyphs may have moved in the atlas, leaving the mesh with stale
  // texture coordinates.
  return f->atlasGeneration() != atlasGeneration_ || pixelsPerUnit() != builtPixelsPerUnit_;
}

float Text::preferredWidth() const {
  TextGenerationSettings s = Settings();
  if (!s.font || text_.empty()) return 0.0f;
  return TextGenerator::PreferredWidth(text_, s);
}

float Text::preferredHeight() const {
  TextGenerationSettings s = Settings();
  if (!s.font || text_.empty()) return 0.0f;
  RectTransform* rt = rectTransform();
  // When wrapping, the height depends on the current width of the rectangle; -1 turns wrapping
  // off.
  float width = s.wrap && rt ? rt->rect().width : -1.0f;
  return TextGenerator::PreferredHeight(text_, s, width);
}

}  // namespace engine
