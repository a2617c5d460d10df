// MeshHelper: measures meshes in world space — the centre of a mesh's world
// box, a posed copy of a skinned mesh computed on the processor, and the
// world bounds of a set of renderers filtered by layer (for framing the
// model) — and clears chosen channels of a mesh.
#pragma once

#include <span>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/math/bounds.h"
#include "engine/core/math/vector.h"
#include "engine/core/object.h"

namespace engine {
class Mesh;
class Renderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

class MeshHelper {
 public:
  // Where a running maximum corner starts, and where a running minimum starts.
  static inline const engine::Vector3 minVector{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  static inline const engine::Vector3 maxVector{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};

  // Centre of the axis-aligned box around the mesh's vertices transformed as
  // points by `transform`. (0, 0, 0) without a transform; the transform's
  // position for a missing mesh or one without (finite) vertices.
  static engine::Vector3 GetMeshWorldCenter(const engine::Mesh* mesh, const engine::Transform* transform);

  // A new mesh (in the runtime pool; the caller destroys it) holding the
  // skinned mesh's current bone pose in the renderer's local space and the
  // shared mesh's triangles, with recalculated bounds. Blend shapes, normals
  // and the other channels are not taken. Without bind poses, bone weights
  // or bones the rest pose is taken. Null, with an error, without a renderer
  // or a readable shared mesh.
  static engine::Mesh* GetPosedMesh(const engine::SkinnedMeshRenderer* skin);

  // World bounds of the readable meshes of the renderers whose objects lie
  // in `layers`: skinned ones posed (when `bakeSkinnedMeshes`) or at rest,
  // plain mesh renderers through their object's mesh filter; other kinds and
  // missing entries are skipped. With nothing counted: zero size at the first
  // present renderer's position; empty bounds without one.
  static engine::Bounds GetBoundsSLOW(std::span<engine::Renderer* const> renderers, bool bakeSkinnedMeshes,
                                      engine::LayerMask layers);
  static engine::Bounds GetBoundsSLOW(std::span<const engine::Ref<engine::Renderer>> renderers,
                                      bool bakeSkinnedMeshes, engine::LayerMask layers);

  // Clears the chosen channels: bone weights with bind poses, blend shapes,
  // tangents, the second uv set, colours. Nothing for a missing mesh.
  static void CleanupMesh(engine::Mesh* mesh, bool removeSkin, bool removeBlendShapes, bool removeTangents,
                          bool removeUV2, bool removeColors);

  // The posed positions GetPosedMesh gives, without making a mesh. False
  // (nothing written) without a renderer or a readable shared mesh.
  static bool GetPosedVertices(const engine::SkinnedMeshRenderer* skin, std::vector<engine::Vector3>& out);
};
