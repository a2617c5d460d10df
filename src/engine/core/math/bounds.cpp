/*
 * Growth and spatial queries for an axis-aligned box stored as center and half size. Changes made
 * by corner go through SetMinMax, which turns two corners back into center and extents, while
 * Expand edits extents alone. The queries rebuild the corners with min() and max() on each call,
 * so they rely on extents not being negative. SqrDistance builds on ClosestPoint.
 */
#include "engine/core/math/bounds.h"

#include <cmath>
#include <utility>

#include "engine/core/math/mathf.h"

namespace engine {

void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
  extents = (max - min) * 0.5f;
  center = min + extents;
}

void Bounds::Encapsulate(const Vector3& point) {
  SetMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& bounds) {
  // Two opposite corners are enough: without rotation they hold the lowest and highest value on
  // each axis.
  Encapsulate(bounds.center - bounds.extents);
  Encapsulate(bounds.center + bounds.extents);
}

void Bounds::Expand(float amount) { extents += Vector3(amount * 0.5f); }

void Bounds::Expand(const Vector3& amount) { extents += amount * 0.5f; }

bool Bounds::Contains(const Vector3& point) const {
  Vector3 lo = min();
  Vector3 hi = max();
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
         point.z >= lo.z && point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
  Vector3 lo = min();
  Vector3 hi = max();
  Vector3 otherLo = other.min();
  Vector3 otherHi = other.max();
  return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
         lo.z <= otherHi.z && hi.z >= otherLo.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  Vector3 lo = min();
  Vector3 hi = max();
  float enter = -Mathf::Infinity;
  float exit = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis];
    float d = ray.direction[axis];
    if (std::fabs(d) < 1e-12f) {
      // Parallel to this pair of faces: inside the slab or never.
      if (o < lo[axis] || o > hi[axis]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    // Ray parameters where this axis's two planes are crossed; the box is hit where the intervals
    // of all three axes overlap. With faces at -1 and 1, origin -3 and direction 1 give 2 and 4.
    float t0 = (lo[axis] - o) / d;
    float t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = Mathf::Max(enter, t0);
    exit = Mathf::Min(exit, t1);
    if (enter > exit) {
      distance = 0.0f;
      return false;
    }
  }
  // The overlap ends before the origin, so the box lies wholly behind the ray.
  if (exit < 0.0f) {
    distance = 0.0f;
    return false;
  }
  distance = Mathf::Max(enter, 0.0f);
  return true;
}

bool Bounds::IntersectRay(const Ray& ray) const {
  float distance = 0.0f;
  return IntersectRay(ray, distance);
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const { return glm::clamp(point, min(), max()); }

float Bounds::SqrDistance(const Vector3& point) const {
  Vector3 d = ClosestPoint(point) - point;
  return glm::dot(d, d);
}

}  // namespace engine
