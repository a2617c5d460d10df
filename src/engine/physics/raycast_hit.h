// RaycastHit: what a ray or sphere cast found: where, the surface normal,
// how far along the cast, which collider (and its rigid body and transform),
// and on a triangle mesh the triangle, its barycentric weights and the
// texture coordinate there.
#pragma once

#include "engine/core/math/vector.h"
#include "engine/core/object.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
  Ref<Collider> collider;
  // The rigid body the collider belongs to, if any.
  Ref<Rigidbody> rigidbody;
  // The rigid body's transform, or the collider's when it has none.
  Ref<Transform> transform;
  // Non-convex mesh colliders only; -1 and zero elsewhere.
  int triangleIndex = -1;
  Vector3 barycentricCoordinate{0.0f};
  Vector2 textureCoord{0.0f};
};

}  // namespace engine
