// SphereCollider: a sphere around a centre in the object's local space; its
// radius grows with the largest axis of the object's scale.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
  ENGINE_FIELDS(SphereCollider, FIELD_BASE(Collider), FIELD_AS("center", center_), FIELD_AS("radius", radius_))

 public:
  SphereCollider() = default;

  Vector3 center() const { return center_; }
  void set_center(const Vector3& c);
  float radius() const { return radius_; }
  void set_radius(float r);

  bool BuildShape(ColliderShape& shape, const Vector3& scale) const override;
  bool RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
               RaycastHit& hit) const override;
  Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const override;
  Bounds ShapeBounds(const ColliderShape& shape) const override;

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace engine
