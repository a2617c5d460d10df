/*
 * Queues text labels and paints them into the screen's color buffer after the cameras. Draw makes
 * sure a hook is registered, then adds to one shared state; the after-cameras event runs the hook,
 * which lays out and rasterizes each label, empties the queue and re-registers itself. Nothing
 * locks that state, so drawing and rendering must share a thread.
 */
#include "engine/platform/debug_label.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/font.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/ui_rasterizer.h"
#include "engine/ui/vertex_helper.h"

namespace engine {
namespace {

struct Label {
  Rect rect;
  std::string text;
  DebugLabel::Style style;
};

// An engine object, so that the event can take it as a listener and the state can hold it through
// a Ref.
class LabelHooks final : public Object {
 public:
  LabelHooks() : Object("DebugLabels") {}
  const char* TypeName() const override { return "DebugLabelHooks"; }
  void OnAfterCameras();
};

struct LabelState {
  std::vector<Label> labels;
  Ref<LabelHooks> hooks;
  UIRasterizer raster;
  VertexHelper mesh;
  std::vector<UIScreenVertex> vertices;
};

LabelState& L() {
  // Built on first use, which keeps it clear of static initialization order.
  static LabelState state;
  return state;
}

void Install() {
  LabelState& s = L();
  if (s.hooks) return;
  // Installing a hook drops whatever was queued, so Draw has to call Install before it adds its
  // label.
  s.labels.clear();
  RenderPipeline::Install();
  auto* hooks = World::Get().CreateAsset<LabelHooks>();
  RenderPipeline::onAfterCameras().Add(hooks, &LabelHooks::OnAfterCameras);
  s.hooks = hooks;
}

void LabelHooks::OnAfterCameras() {
  LabelState& s = L();
  RenderTexture* screen = RenderPipeline::screen();
  Font* font = Font::GetDefault();
  std::span<Color32> pixels = screen ? screen->colorBuffer() : std::span<Color32>();
  if (font && !pixels.empty()) {
    const int w = screen->width(), h = screen->height();
    s.raster.Begin(pixels.data(), w, h);
    for (const Label& label : s.labels) {
      TextGenerationSettings settings;
      settings.font = font;
      settings.fontSize = static_cast<float>(label.style.fontSize < 1 ? 1 : label.style.fontSize);
      settings.color = label.style.color;
      settings.richText = label.style.richText;
      // GUI rectangles run down from the top; the screen's rows run up.
      const Rect rect(label.rect.x, static_cast<float>(h) - label.rect.y - label.rect.height, label.rect.width,
                      label.rect.height);
      // On a screen 1000 rows high, a label at y = 10 with height 40 now starts at row 950.
      s.mesh.Clear();
      TextGenerator::Populate(label.text, settings, rect, &s.mesh);
      // Text that yields no triangles has nothing to rasterize.
      if (s.mesh.indices().empty()) continue;
      s.vertices.resize(s.mesh.vertices().size());
      for (std::size_t i = 0; i < s.vertices.size(); ++i) {
        const UIVertex& v = s.mesh.vertices()[i];
        s.vertices[i] = UIScreenVertex{v.position.x, v.position.y, 1.0f,
                                       Vector4(v.color.r, v.color.g, v.color.b, v.color.a), v.uv0};
      }
      UIDrawParams params;
      params.clip = s.raster.full();
      params.texture = font->atlas();
      s.raster.DrawTriangles(s.vertices, s.mesh.indices(), params);
    }
    s.raster.Flush();
    // Frames without labels leave the picture as it was and need no mark.
    if (!s.labels.empty()) screen->MarkChanged();
  }
  // Emptied even when there was no screen or font, so labels don't pile up or appear in a later
  // frame.
  s.labels.clear();
  // Stay the last to draw, over any UI hooked in later.
  RenderPipeline::onAfterCameras().Remove(this, &LabelHooks::OnAfterCameras);
  RenderPipeline::onAfterCameras().Add(this, &LabelHooks::OnAfterCameras);
}

}  // namespace

void DebugLabel::Draw(const Rect& rect, std::string text, const Style& style) {
  Install();
  if (text.empty()) return;
  L().labels.push_back({rect, std::move(text), style});
}

int DebugLabel::pending() { return static_cast<int>(L().labels.size()); }

}  // namespace engine
