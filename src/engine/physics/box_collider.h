// BoxCollider: a box of a given size around a centre, in the object's local
// space (scaled with it).
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
  ENGINE_FIELDS(BoxCollider, FIELD_BASE(Collider), FIELD_AS("center", center_), FIELD_AS("size", size_))

 public:
  BoxCollider() = default;

  Vector3 center() const { return center_; }
  void set_center(const Vector3& c);
  Vector3 size() const { return size_; }
  void set_size(const Vector3& s);

  bool BuildShape(ColliderShape& shape, const Vector3& scale) const override;
  bool RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
               RaycastHit& hit) const override;
  Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const override;
  Bounds ShapeBounds(const ColliderShape& shape) const override;

 private:
  Vector3 center_{0.0f};
  Vector3 size_{1.0f};
};

}  // namespace engine
