/*
 * Builds a sphere from a local centre and radius and answers exact queries on it. BuildShape works
 * the scale into the stored radius and offset, so the queries add only the transform's position
 * and rotation. The setters take values unchecked; BuildShape refuses non-finite results.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_math.h"

namespace engine {

void SphereCollider::set_center(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void SphereCollider::set_radius(float r) {
  radius_ = r;
  ShapeChanged();
}

bool SphereCollider::BuildShape(ColliderShape& shape, const Vector3& scale) const {
  Vector3 s = glm::abs(scale);
  // A sphere can't stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) gives 1.5.
  // The offset keeps the scale's signs, so mirroring moves the centre across.
  float r = std::abs(radius_) * std::max({s.x, s.y, s.z});
  Vector3 offset = center_ * scale;
  if (!std::isfinite(r) || !std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) {
    Debug::LogError("SphereCollider on '" + ObjectName() + "': the radius, centre or scale is not a finite number");
    return false;
  }
  shape.offset = offset;
  shape.radius = r;
  // 4.18879 is 4/3 pi.
  shape.volume = 4.18879f * r * r * r;
  shape.shape = std::make_unique<btSphereShape>(r);
  return true;
}

bool SphereCollider::RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction,
                             float maxDistance, RaycastHit& hit) const {
  Vector3 c = transform()->position() + transform()->rotation() * shape.offset;
  shape_math::LocalHit local;
  if (!shape_math::RaySphere(origin, direction, c, shape.radius, maxDistance, local)) return false;
  // A true distance only for a direction of length one.
  hit.distance = local.t;
  hit.point = origin + direction * local.t;
  hit.normal = local.normal;
  return true;
}

Vector3 SphereCollider::ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const {
  Vector3 c = transform()->position() + transform()->rotation() * shape.offset;
  Vector3 d = position - c;
  float len = glm::length(d);
  // Points inside are their own closest point; this also catches the centre, where len is zero,
  // before the division.
  if (len <= shape.radius) return position;
  return c + d * (shape.radius / len);
}

Bounds SphereCollider::ShapeBounds(const ColliderShape& shape) const {
  Bounds b;
  b.center = transform()->position() + transform()->rotation() * shape.offset;
  b.extents = Vector3(shape.radius);
  return b;
}

}  // namespace engine
