// SkinnedMeshRenderer: draws a mesh deformed by its blend-shape weights (0 to
// 100) and by its bones (four weights per vertex against the mesh's bind
// poses), and bakes that pose into a plain mesh on request.
#pragma once

#include <vector>

#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
  ENGINE_COMPONENT(SkinnedMeshRenderer)
  ENGINE_FIELDS(SkinnedMeshRenderer, FIELD_BASE(Renderer), FIELD_AS("sharedMesh", sharedMesh_),
                FIELD_AS("bones", bones_), FIELD_AS("rootBone", rootBone_),
                FIELD_AS("blendShapeWeights", blendShapeWeights_),
                FIELD_AS("updateWhenOffscreen", updateWhenOffscreen_))

 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other);

  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void set_sharedMesh(Mesh* mesh) { sharedMesh_ = mesh; }
  // Bone i poses the vertices weighted to bind pose i. A missing bone leaves
  // its weight out.
  std::vector<Transform*> bones() const;
  void set_bones(const std::vector<Transform*>& bones);
  Transform* rootBone() const { return rootBone_.get(); }
  void set_rootBone(Transform* bone) { rootBone_ = bone; }
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void set_updateWhenOffscreen(bool v) { updateWhenOffscreen_ = v; }

  // Weights run from 0 to 100 (values outside are kept but applied clamped).
  // An index outside the mesh's blend shapes logs an error.
  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);

  // The box in the root bone's space (this object's without one): the one
  // set, or the mesh's bounds.
  Bounds localBounds() const;
  void set_localBounds(const Bounds& bounds);
  // The localBounds in world space when set; otherwise the box around the
  // current posed vertices.
  Bounds bounds() const override;

  // Writes the current pose into `mesh`: positions, normals and tangents with
  // blend shapes and skinning, relative to this renderer's transform
  // (without its scale unless useScale), plus the uv, colours and sub-meshes.
  // Bones, bind poses and blend shapes are not copied.
  bool BakeMesh(Mesh* mesh, bool useScale = false) const;

  bool GetRenderGeometry(RenderGeometry& out) override;

 private:
  // The posed vertex data in the space `toSpace` takes world positions to.
  bool Pose(const Matrix4x4& toSpace, MeshData& out) const;
  std::string Describe() const;

  Ref<Mesh> sharedMesh_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  std::vector<float> blendShapeWeights_;
  bool updateWhenOffscreen_ = false;
  bool localBoundsSet_ = false;
  Bounds localBounds_;
  MeshData posed_;  // this frame's world-space pose
};

}  // namespace engine
