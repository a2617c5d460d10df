/*
 * Builds a capsule shape and answers ray, nearest point and bounds queries on it. BuildShape
 * reduces the scaled height and radius to a segment with a radius around it. The queries get the
 * segment's world ends from Segment, which uses the transform's current position and rotation, so
 * no rebuild is needed when the object moves or turns.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_math.h"

namespace engine {
namespace {

// The ends of the capsule's segment in the world.
void Segment(const Transform* t, const ColliderShape& shape, Vector3& a, Vector3& b) {
  Quaternion rot = t->rotation();
  Vector3 c = t->position() + rot * shape.offset;
  Vector3 axis(0.0f);
  // A half segment of zero makes both ends the same point, and the capsule is then a sphere.
  axis[shape.axis] = shape.halfSegment;
  a = c - rot * axis;
  b = c + rot * axis;
}

}  // namespace

void CapsuleCollider::set_center(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::set_radius(float r) {
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::set_height(float h) {
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::set_direction(int axis) {
  // A bad axis is logged and the old direction stays, with no rebuild asked for.
  if (axis < 0 || axis > 2) {
    Debug::LogError("CapsuleCollider on '" + ObjectName() + "': direction " + std::to_string(axis) +
                    " is not 0 (X), 1 (Y) or 2 (Z)");
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

bool CapsuleCollider::BuildShape(ColliderShape& shape, const Vector3& scale) const {
  if (direction_ < 0 || direction_ > 2) {  // read from a file, past set_direction's check
    Debug::LogError("CapsuleCollider on '" + ObjectName() + "': direction " + std::to_string(direction_) +
                    " is not 0 (X), 1 (Y) or 2 (Z)");
    return false;
  }
  Vector3 s = glm::abs(scale);
  int a = direction_;
  // A capsule stays round, so the larger of the two cross scales sets the radius. Along Y with
  // scale (2, 3, 1), the radius is multiplied by 2 and the height by 3.
  float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  float r = std::abs(radius_) * across;
  float h = std::abs(height_) * s[a];
  Vector3 offset = center_ * scale;
  if (!std::isfinite(r) || !std::isfinite(h) || !std::isfinite(offset.x) || !std::isfinite(offset.y) ||
      !std::isfinite(offset.z)) {
    Debug::LogError("CapsuleCollider on '" + ObjectName() +
                    "': the radius, height, centre or scale is not a finite number");
    return false;
  }
  // Height counts the caps: height 2 and radius 0.5 leave 1 - 0.5 = 0.5 on each side of the
  // centre. A height below twice the radius is clamped to 0, so the radius wins.
  float halfSegment = std::max(0.0f, h * 0.5f - r);
  shape.offset = offset;
  shape.radius = r;
  shape.halfSegment = halfSegment;
  shape.axis = a;
  // The cylinder plus a full sphere for the two caps, 4.18879 being 4/3 of pi. Radius 0.5 and half
  // segment 0.5 give 0.785 + 0.524 = 1.309.
  shape.volume = 3.14159265f * r * r * (2.0f * halfSegment) + 4.18879f * r * r * r;
  // Bullet's capsules take the length between the cap centres, not the total height, and have one
  // class for each axis.
  if (halfSegment <= 0.0f)
    shape.shape = std::make_unique<btSphereShape>(r);
  else if (a == 0)
    shape.shape = std::make_unique<btCapsuleShapeX>(r, 2.0f * halfSegment);
  else if (a == 1)
    shape.shape = std::make_unique<btCapsuleShape>(r, 2.0f * halfSegment);
  else
    shape.shape = std::make_unique<btCapsuleShapeZ>(r, 2.0f * halfSegment);
  return true;
}

bool CapsuleCollider::RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction,
                              float maxDistance, RaycastHit& hit) const {
  Vector3 a, b;
  Segment(transform(), shape, a, b);
  shape_math::LocalHit local;
  if (!shape_math::RayCapsule(origin, direction, a, b, shape.radius, maxDistance, local)) return false;
  hit.distance = local.t;
  hit.point = origin + direction * local.t;
  hit.normal = local.normal;
  return true;
}

Vector3 CapsuleCollider::ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const {
  Vector3 a, b;
  Segment(transform(), shape, a, b);
  Vector3 onAxis = shape_math::ClosestPointOnSegment(position, a, b);
  Vector3 d = position - onAxis;
  float len = glm::length(d);
  // A point inside is its own nearest point. Returning here also keeps a point right on the axis,
  // with length 0, from reaching the division below.
  if (len <= shape.radius) return position;
  return onAxis + d * (shape.radius / len);
}

Bounds CapsuleCollider::ShapeBounds(const ColliderShape& shape) const {
  Vector3 a, b;
  Segment(transform(), shape, a, b);
  Bounds bounds;
  // Each cap reaches one radius in every direction, so the box around the two ends grown by the
  // radius fits exactly, whatever the rotation.
  bounds.SetMinMax(glm::min(a, b) - Vector3(shape.radius), glm::max(a, b) + Vector3(shape.radius));
  return bounds;
}

}  // namespace engine
