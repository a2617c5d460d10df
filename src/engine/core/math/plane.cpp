/*
 * Keeps a plane as a normal and an offset, and answers side, projection and ray queries through
 * the signed distance they define. That distance is in world units only while the normal has unit
 * length, which is why the constructors and setters normalize it.
 */
#include "engine/core/math/plane.h"

#include "engine/core/math/mathf.h"

namespace engine {

Plane::Plane(const Vector3& inNormal, const Vector3& inPoint) {
  SetNormalAndPosition(inNormal, inPoint);
}

Plane::Plane(const Vector3& inNormal, float d) : normal(Vec3::Normalized(inNormal)), distance(d) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c) { Set3Points(a, b, c); }

void Plane::SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) {
  normal = Vec3::Normalized(inNormal);
  distance = -glm::dot(normal, inPoint);
}

void Plane::Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) {
  normal = Vec3::Normalized(glm::cross(b - a, c - a));
  distance = -glm::dot(normal, a);
}

bool Plane::SameSide(const Vector3& a, const Vector3& b) const {
  float da = GetDistanceToPoint(a);
  float db = GetDistanceToPoint(b);
  // A point exactly on the plane counts with the negative side, matching GetSide.
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(const Vector3& point) const {
  return point - normal * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  float along = glm::dot(ray.direction, normal);
  float toPlane = -glm::dot(ray.origin, normal) - distance;
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // From y = 10 straight down onto the plane y = 0, along is -1 and toPlane -10, so enter is 10.
  enter = toPlane / along;
  return enter > 0.0f;
}

Plane Plane::Translate(const Plane& plane, const Vector3& translation) {
  Plane p = plane;
  p.Translate(translation);
  return p;
}

}  // namespace engine
