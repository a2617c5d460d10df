// MeshRenderer: draws the mesh of the MeshFilter on its object, sub-mesh i
// with material i (extra materials draw the last sub-mesh again).
#pragma once

#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  ENGINE_COMPONENT(MeshRenderer)
  ENGINE_FIELDS(MeshRenderer, FIELD_BASE(Renderer))

 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other) = default;

  // The mesh's bounds in world space; a point at the object without a mesh.
  Bounds bounds() const override;
  bool GetRenderGeometry(RenderGeometry& out) override;
};

}  // namespace engine
