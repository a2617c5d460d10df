// MeshCollider: collides with a triangle mesh, either as given (for static
// and kinematic use; casts report the triangle, its barycentric weights and
// texture coordinates) or as its convex hull. The mesh may be replaced at run
// time (a rebuild), or only its positions updated (a cheap refit).
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"

namespace engine {

class MeshCollider : public Collider {
  ENGINE_COMPONENT(MeshCollider)

 public:
  MeshCollider() = default;

  const std::shared_ptr<CollisionMesh>& sharedMesh() const { return mesh_; }
  // Replaces the mesh; the collider rebuilds before the next step or query.
  // The same mesh given again with only its positions changed is refitted.
  void set_sharedMesh(std::shared_ptr<CollisionMesh> mesh);
  bool convex() const { return convex_; }
  void set_convex(bool convex);

  // The shared mesh's positions changed in place (same count, same
  // triangles): refit the collider to them.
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

  std::shared_ptr<CollisionMesh> mesh_;
  bool convex_ = false;
};

}  // namespace engine
