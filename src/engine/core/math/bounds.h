// An axis-aligned box given by its center and extents (half its size).
#pragma once

#include "engine/core/math/ray.h"
#include "engine/core/math/vector.h"

namespace engine {

struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};

  Bounds() = default;
  Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  void set_size(const Vector3& s) { extents = s * 0.5f; }
  Vector3 min() const { return center - extents; }
  void set_min(const Vector3& m) { SetMinMax(m, max()); }
  Vector3 max() const { return center + extents; }
  void set_max(const Vector3& m) { SetMinMax(min(), m); }
  void SetMinMax(const Vector3& min, const Vector3& max);

  // Grow to include a point or another box.
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& bounds);
  // Grow the size by amount along every axis (extents by half of it).
  void Expand(float amount);
  void Expand(const Vector3& amount);

  // Faces count as inside.
  bool Contains(const Vector3& point) const;
  bool Intersects(const Bounds& other) const;
  // True when the ray meets the box at a distance >= 0 along it; distance is
  // where it enters, 0 when the origin is inside.
  bool IntersectRay(const Ray& ray, float& distance) const;
  bool IntersectRay(const Ray& ray) const;
  // The point of the box nearest to point (point itself when inside).
  Vector3 ClosestPoint(const Vector3& point) const;
  float SqrDistance(const Vector3& point) const;

  friend bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
};

}  // namespace engine
