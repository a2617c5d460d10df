// MeshOutline: draws an outline of a set width (in pixels) and colour around
// the meshes of its object and its children: a shell of those meshes pushed
// out along their smoothed normals, drawn with front faces culled behind
// them. Switched with `enabled`; width and colour may be tweened.
#pragma once

#include <vector>

#include "engine/core/math/color.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshOutline : public Renderer {
  ENGINE_COMPONENT(MeshOutline)
  ENGINE_FIELDS(MeshOutline, FIELD_BASE(Renderer), FIELD_AS("outlineColor", outlineColor_),
                FIELD_AS("outlineWidth", outlineWidth_))

 public:
  MeshOutline();
  MeshOutline(const MeshOutline& other);

  Color outlineColor() const { return outlineColor_; }
  void set_outlineColor(const Color& c);
  // Pixels on the screen of the camera it faces; negative reads as 0.
  float outlineWidth() const { return outlineWidth_; }
  void set_outlineWidth(float w) { outlineWidth_ = w; }

  // Finds the renderers to outline again (after the object's meshes change).
  void Init();

  Bounds bounds() const override { return bounds_; }
  bool GetRenderGeometry(RenderGeometry& out) override;

 private:
  Color outlineColor_ = Color(0.0f, 0.0f, 0.0f, 1.0f);
  float outlineWidth_ = 4.0f;
  std::vector<Ref<Renderer>> sources_;
  bool initialised_ = false;
  MeshData data_;
  Bounds bounds_;
};

}  // namespace engine
