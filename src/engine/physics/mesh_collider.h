// MeshCollider: collides with a triangle mesh, either as given (for static
// and kinematic use; casts report the triangle, its barycentric weights and
// texture coordinates) or as its convex hull. The mesh may be replaced at run
// time (a rebuild), or only its positions updated (a cheap refit). It is given
// as collision data, or as a Mesh asset whose collision data it makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"

namespace engine {

class MeshCollider : public Collider {
  ENGINE_COMPONENT(MeshCollider)
  ENGINE_FIELDS(MeshCollider, FIELD_BASE(Collider), FIELD_AS("convex", convex_), FIELD_AS("sharedMesh", meshAsset_))

 public:
  MeshCollider() = default;

  // The collision data: the one given, or the one made from the mesh asset
  // (made when first needed, and again once the asset has changed).
  const std::shared_ptr<CollisionMesh>& sharedMesh() const;
  // Replaces the mesh (and drops the mesh asset); the collider rebuilds
  // before the next step or query. The same mesh given again with only its
  // positions changed is refitted.
  void set_sharedMesh(std::shared_ptr<CollisionMesh> mesh);
  // Collides with a Mesh asset instead: its positions, the triangles of all
  // its sub-meshes and its uv, read when the shape is built. Giving the
  // same asset again after changing it rebuilds the collider.
  void set_sharedMesh(Mesh* mesh);
  void set_sharedMesh(std::nullptr_t) { set_sharedMesh(std::shared_ptr<CollisionMesh>()); }
  Mesh* sharedMeshAsset() const { return meshAsset_.get(); }
  bool convex() const { return convex_; }
  void set_convex(bool convex);

  // The shared mesh's positions changed in place (same count, same
  // triangles): refit the collider to them. With a mesh asset, its changed
  // positions are read again (changed triangles rebuild instead).
  void Refit();
  // New positions for the collider's copy of the mesh (same count as the
  // mesh's vertices), refitted at once. The shared mesh is left as it is.
  void UpdateVertices(const std::vector<Vector3>& positions);

  bool BuildShape(ColliderShape& shape, const Vector3& scale) const override;
  bool RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
               RaycastHit& hit) const override;
  Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const override;
  bool OverlapsSphere(const ColliderShape& shape, const Vector3& center, float radius) const override;
  Bounds ShapeBounds(const ColliderShape& shape) const override;

 private:
  // Refits the built shape to `positions`; a shape not built yet, or a
  // different vertex count, waits for a full rebuild instead.
  void RefitTo(const std::vector<Vector3>& positions);
  // True when the built shape is a triangle mesh with the same vertex count
  // and triangles as `mesh`, so that a refit does.
  bool FitsBuiltShape(const CollisionMesh& mesh) const;
  // Makes mesh_ from the mesh asset when it is missing or out of date, and
  // drops the one made from an asset that is gone.
  void SyncAssetMesh() const;

  mutable std::shared_ptr<CollisionMesh> mesh_;
  Ref<Mesh> meshAsset_;
  bool convex_ = false;
  // The asset mesh_ was made from (its instance id; 0: none) and its version then.
  mutable int madeFromId_ = 0;
  mutable std::uint64_t madeFromVersion_ = 0;
};

}  // namespace engine
