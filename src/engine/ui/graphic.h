// Graphic: the base of everything a canvas draws (images, raw images,
// texts). It holds the colour, the material, whether it can be hit by the
// pointer (raycastTarget) and whether masks clip it, builds its mesh in its
// rect transform's space when something changed, and carries the tint the
// selectables fade (CrossFadeColor) on top of its colour.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/core/math/rect.h"
#include "engine/data/fields.h"
#include "engine/data/material.h"
#include "engine/data/texture.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
  ENGINE_FIELDS(Graphic, FIELD_AS("color", color_), FIELD_AS("material", material_),
                FIELD_AS("raycastTarget", raycastTarget_), FIELD_AS("raycastPadding", raycastPadding_),
                FIELD_AS("maskable", maskable_))

 public:
  const char* TypeName() const override { return "Graphic"; }

  Color color() const { return color_; }
  void set_color(const Color& c);
  bool raycastTarget() const { return raycastTarget_; }
  void set_raycastTarget(bool v) { raycastTarget_ = v; }
  // Left, bottom, right, top: how far inside the rectangle hits start
  // (negative values reach outside).
  Vector4 raycastPadding() const { return raycastPadding_; }
  void set_raycastPadding(const Vector4& v) { raycastPadding_ = v; }
  bool maskable() const { return maskable_; }
  void set_maskable(bool v) { maskable_ = v; }
  // The material set on the graphic, or null for the default UI look.
  Material* material() const { return material_.get(); }
  void set_material(Material* m);
  // The texture the mesh samples; null draws white.
  virtual Texture* mainTexture() const;

  RectTransform* rectTransform() const;
  // The nearest enabled canvas above (or on) the object.
  Canvas* canvas() const;
  // Draw order within its canvas in the last UI update (-1: not drawn).
  int depth() const { return depth_; }

  // The tint multiplied onto the colour when drawing (what selectables fade).
  Color tint() const { return tint_; }
  void set_tint(const Color& c) { tint_ = c; }
  // Fades the tint to `target` over `duration` seconds (real time when
  // ignoreTimeScale); without useAlpha the tint's alpha stays.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                      bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

  // True when the screen point (seen through eventCamera, null for overlay
  // canvases) is inside the rectangle, the padding applied, and passes the
  // masks and the filters of the objects above.
  virtual bool Raycast(const Vector2& screenPoint, Camera* eventCamera) const;
  // The rectangle hits are tested against (local space).
  Rect RaycastRect() const;

  // Marks the mesh to be built again at the next draw.
  void SetVerticesDirty() { verticesDirty_ = true; }
  void SetAllDirty() { verticesDirty_ = true; }
  // The mesh for the current rectangle (built again when dirty or resized).
  const VertexHelper& GetMesh();

  void OnEnable() override;

  // --- used by the UI system ---
  void set_depth(int d) { depth_ = d; }
  void set_drawCanvas(Canvas* c) { drawCanvas_ = c; }
  Canvas* drawCanvas() const { return drawCanvas_.get(); }
  void AdvanceCrossFade(float deltaTime, float unscaledDeltaTime);

 protected:
  Graphic();
  Graphic(const Graphic& other);
  // Fills the mesh for the rectangle; the default is one quad of the colour.
  virtual void OnPopulateMesh(VertexHelper& vh);
  // True when the mesh must be built again for reasons the graphic tracks
  // itself (a text's font atlas or pixel density changed).
  virtual bool MeshOutdated() const { return false; }
  // Logs once that the graphic can't be drawn (a negative size, a broken
  // sprite): the message names the object.
  void ReportOnce(const std::string& problem) const;
  void ClearReport() const { reported_ = false; }

  Color color_ = Color::white();
  Ref<Material> material_;
  bool raycastTarget_ = true;
  Vector4 raycastPadding_{0.0f};
  bool maskable_ = true;

 private:
  struct CrossFade {
    bool active = false;
    Color from, to;
    float duration = 0.0f, elapsed = 0.0f;
    bool unscaled = true;
  };
  VertexHelper mesh_;
  Rect meshRect_;
  bool verticesDirty_ = true;
  int depth_ = -1;
  Ref<Canvas> drawCanvas_;
  Color tint_ = Color::white();
  CrossFade fade_;
  mutable bool reported_ = false;
};

}  // namespace engine
