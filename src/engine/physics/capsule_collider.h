// CapsuleCollider: a capsule (a cylinder capped by two half spheres) around a
// centre, along the local X, Y or Z axis; height counts the caps.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
  ENGINE_FIELDS(CapsuleCollider, FIELD_BASE(Collider), FIELD_AS("center", center_), FIELD_AS("radius", radius_),
                FIELD_AS("height", height_), FIELD_AS("direction", direction_))

 public:
  CapsuleCollider() = default;

  Vector3 center() const { return center_; }
  void set_center(const Vector3& c);
  float radius() const { return radius_; }
  void set_radius(float r);
  float height() const { return height_; }
  void set_height(float h);
  // 0: X, 1: Y, 2: Z.
  int direction() const { return direction_; }
  void set_direction(int axis);

  bool BuildShape(ColliderShape& shape, const Vector3& scale) const override;
  bool RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
               RaycastHit& hit) const override;
  Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const override;
  Bounds ShapeBounds(const ColliderShape& shape) const override;

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
