// An infinite plane: the points p with Dot(normal, p) + distance == 0. The
// side the normal points to is the positive side.
#pragma once

#include "engine/core/math/ray.h"
#include "engine/core/math/vector.h"

namespace engine {

struct Plane {
  Vector3 normal{0.0f};
  float distance = 0.0f;

  Plane() = default;
  // Through point, facing along inNormal (normalized).
  Plane(const Vector3& inNormal, const Vector3& inPoint);
  Plane(const Vector3& inNormal, float d);
  // Through three points; clockwise seen from the front (left-handed).
  Plane(const Vector3& a, const Vector3& b, const Vector3& c);

  void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint);
  void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c);

  // Signed: positive on the side the normal points to.
  float GetDistanceToPoint(const Vector3& point) const {
    return glm::dot(normal, point) + distance;
  }
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  bool SameSide(const Vector3& a, const Vector3& b) const;
  Vector3 ClosestPointOnPlane(const Vector3& point) const;

  // Where the ray's line meets the plane. False with enter 0 when the ray is
  // parallel; false with a negative enter when the plane is behind the origin.
  bool Raycast(const Ray& ray, float& enter) const;

  void Flip() {
    normal = -normal;
    distance = -distance;
  }
  Plane flipped() const {
    Plane p = *this;
    p.Flip();
    return p;
  }

  // Moves the plane by translation (every point p of it goes to p + translation).
  void Translate(const Vector3& translation) { distance -= glm::dot(normal, translation); }
  static Plane Translate(const Plane& plane, const Vector3& translation);
};

}  // namespace engine
