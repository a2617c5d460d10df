/*
 * Builds a box shape from the size and centre and answers ray, nearest point and bounds queries on
 * it. BuildShape bakes the scale into the offset and half extents, while the queries read position
 * and rotation from the transform each time, so a new scale needs a rebuild but a move or turn
 * does not.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_math.h"

namespace engine {
namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void BoxCollider::set_center(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::set_size(const Vector3& s) {
  size_ = s;
  ShapeChanged();
}

bool BoxCollider::BuildShape(ColliderShape& shape, const Vector3& scale) const {
  // A negative size or scale still gives positive half extents, while the offset keeps its sign so
  // that a mirrored object has its centre on the other side.
  Vector3 half = glm::abs(size_ * scale) * 0.5f;
  Vector3 offset = center_ * scale;
  if (!Finite(half) || !Finite(offset)) {
    Debug::LogError("BoxCollider on '" + ObjectName() + "': the size, centre or scale is not a finite number");
    return false;
  }
  shape.offset = offset;
  shape.halfExtents = half;
  shape.volume = 8.0f * half.x * half.y * half.z;
  shape.shape = std::make_unique<btBoxShape>(ToBt(half));
  return true;
}

bool BoxCollider::RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction,
                          float maxDistance, RaycastHit& hit) const {
  Quaternion rot = transform()->rotation();
  Vector3 pos = transform()->position() + rot * shape.offset;
  Quaternion inv = glm::inverse(rot);
  shape_math::LocalHit local;
  // The ray is tested in the box's own frame. Rotation keeps lengths, so the distance found there
  // also holds along the world ray.
  if (!shape_math::RayBox(inv * (origin - pos), inv * direction, shape.halfExtents, maxDistance, local)) return false;
  hit.distance = local.t;
  hit.point = origin + direction * local.t;
  hit.normal = rot * local.normal;
  return true;
}

Vector3 BoxCollider::ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const {
  Quaternion rot = transform()->rotation();
  Vector3 pos = transform()->position() + rot * shape.offset;
  Vector3 local = glm::inverse(rot) * (position - pos);
  // A point inside the box is not changed by the clamp and comes back as itself.
  Vector3 clamped = glm::clamp(local, -shape.halfExtents, shape.halfExtents);
  return pos + rot * clamped;
}

Bounds BoxCollider::ShapeBounds(const ColliderShape& shape) const {
  Quaternion rot = transform()->rotation();
  Vector3 pos = transform()->position() + rot * shape.offset;
  glm::mat3 m = glm::mat3_cast(rot);
  Vector3 extents(0.0f);
  // Adds up how far each turned half axis reaches along the world axes. A unit cube turned 45
  // degrees about Y reaches 0.354 + 0.354 = 0.707 along X.
  for (int axis = 0; axis < 3; ++axis) extents += glm::abs(m[axis]) * shape.halfExtents[axis];
  Bounds b;
  b.center = pos;
  b.extents = extents;
  return b;
}

}  // namespace engine
