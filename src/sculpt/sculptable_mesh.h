// SculptableMesh: turns a lump of dough into the requested item under the
// player's strokes. Prepare bakes a start shape (the model's current pose)
// and a target shape (its blend shape), swaps the skinned renderer for a
// plain mesh it owns, and then shows every vertex between start and target
// by a weight from 0 to 1. Strokes raise the weights near the brush on the
// screen; vertex colours mirror the weights.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/data/mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/skinned_mesh_renderer.h"

class SculptableMesh : public engine::Behaviour {
  ENGINE_COMPONENT(SculptableMesh)
  ENGINE_FIELDS(SculptableMesh, FIELD(cam), FIELD(separationPlane), FIELD(center), FIELD(separationPlaneBlendFactor),
                FIELD(defaultWeight), FIELD(additional), FIELD(boundsSizeMultiplier), FIELD(sculptDistSlowdown),
                FIELD(maxSculptDistSlowdown), FIELD(blendShapeIndex), FIELD(needToCalMesh), FIELD(isExtend))

 public:
  // The camera whose VP space measures the brush (the main camera when unset).
  engine::Ref<engine::Camera> cam;
  // Optional plane (position, normal along its forward axis) below which the
  // start shape is already partly sculpted.
  engine::Ref<engine::Transform> separationPlane;
  // The model's centre marker, for the deform brush and the end screen.
  engine::Ref<engine::Transform> center;
  // World distance below the plane over which that pre-sculpting goes from nothing to full.
  float separationPlaneBlendFactor = 0.2f;
  float defaultWeight = 1.0f;
  // Optional second mesh filter that shows the same mesh.
  engine::Ref<engine::MeshFilter> additional;
  float boundsSizeMultiplier = 2.0f;
  float sculptDistSlowdown = 10.0f;
  float maxSculptDistSlowdown = 1.5f;
  int blendShapeIndex = 0;
  // Whether the bake adds the blend shape's deltas itself.
  bool needToCalMesh = true;
  // Read by the cinematic step.
  bool isExtend = false;

  // A vertex counts as done from this weight on.
  static constexpr float weightThresold = 0.5f;

  // After a stroke that changed a weight, and after Init.
  engine::Event<> OnMeshModified;

  SculptableMesh() = default;
  SculptableMesh(const SculptableMesh& other);

  // One-time bake; false (with a logged error naming the object) when the
  // model can't be sculpted: no skinned renderer or mesh, no vertices, or a
  // target shape with another vertex count.
  bool Prepare();
  bool isPrepared() const { return prepared; }
  std::vector<float> BakeMeshWithBlendShape(engine::SkinnedMeshRenderer* renderer, engine::Mesh* target, int blendShape,
                                            float weight, engine::Transform* plane, float separationBlendDist,
                                            bool _needToCalMesh);
  void ComputeVerticesOffsets(const std::vector<engine::Vector3>& startVerts,
                              const std::vector<engine::Vector3>& endVerts,
                              const std::vector<engine::Vector3>& startNorms,
                              const std::vector<engine::Vector3>& endNorms,
                              const std::vector<engine::Vector4>& startTans,
                              const std::vector<engine::Vector4>& endTans);
  void ComputeWorldDistances();
  static engine::Vector3 AddOffset(const engine::Vector3& v, const engine::Vector3& offset, float amount);
  // One stroke; returns the sum of the absolute weight changes.
  float ModifyMesh(const engine::Vector3& brushWorldPosition, float brushSizeViewport, float brushStrength,
                   bool updateMeshCollider);
  float GetWeightSum() const;
  float GetProgression() const;
  void ConvertWeightsToColors();
  void Init();
  void FinishUp(float duration);
  bool isFinishingUp() const { return finishingUp; }
  void Capture();
  engine::Mesh* CreateTargetMesh() const;
  float GetTotalDeformationMetric() const;
  const std::vector<engine::Vector3>& GetVertices() const { return vertices; }
  const std::vector<float>& GetWeights() const { return weights; }
  engine::MeshCollider* GetMeshCollider() const { return meshCollider.get(); }
  engine::Mesh* GetMesh() const { return mesh.get(); }
  engine::Camera* RefreshCamera();

  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine FinishUpCR(float duration);
  void RebuildVertex(std::size_t i);
  void RebuildAll();
  // Vertex i's colour from its weight, in both colour arrays.
  void SetColor(std::size_t i);
  void Upload();
  // The collider takes the shown shape, so that rays hit what the player sees.
  void GiveColliderTheMesh();

  engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
  engine::Ref<engine::MeshCollider> meshCollider;
  engine::Ref<engine::Mesh> mesh;
  std::vector<float> weights, defaultWeights, worldDistances;
  float startWeightSum = 0.0f;
  std::vector<engine::Vector3> startVertices, startNormals;
  std::vector<engine::Vector4> startTangents;
  std::vector<engine::Vector3> endVerticesOffsets, endNormalsOffsets;
  std::vector<engine::Vector4> endTangentsOffsets;
  std::vector<engine::Vector3> vertices, normals;
  std::vector<engine::Vector4> tangents;
  std::vector<engine::Color32> colors32;
  // The same colours as the mesh takes them.
  std::vector<engine::Color> colors;
  bool finishingUp = false;
  bool prepared = false;
};
