// Exact geometry the colliders answer queries with (rays against boxes,
// spheres, capsules, convex hulls and triangles; closest points), and the
// conversions between the engine's and Bullet's vector types.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <vector>

#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"

namespace engine {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

namespace shape_math {

// A ray hit in the frame it was computed in.
struct LocalHit {
  float t = 0.0f;
  Vector3 normal{0.0f};
};

// Rays start at `origin` along `dir` (any length; t is in units of dir) and
// hit only for t in [0, tMax]. A ray that starts inside a solid does not hit it.
bool RayBox(const Vector3& origin, const Vector3& dir, const Vector3& halfExtents, float tMax, LocalHit& hit);
bool RaySphere(const Vector3& origin, const Vector3& dir, const Vector3& center, float radius, float tMax,
               LocalHit& hit);
// A capsule around the segment from a to b.
bool RayCapsule(const Vector3& origin, const Vector3& dir, const Vector3& a, const Vector3& b, float radius,
                float tMax, LocalHit& hit);
// A convex solid given by outward planes n.x = d (xyz = n, w = d).
bool RayConvex(const Vector3& origin, const Vector3& dir, const std::vector<Vector4>& planes, float tMax,
               LocalHit& hit);
bool InsideConvex(const Vector3& p, const std::vector<Vector4>& planes);

// Ray against triangle (v0, v1, v2). `cullBack` skips triangles whose front
// side (clockwise seen from the front: cross(v1 - v0, v2 - v0) points at the
// viewer) faces away from the ray; `frontSign` -1 swaps the sides (mirrored
// meshes). On a hit: t and the weights of v1 and v2 (u, v).
bool RayTriangle(const Vector3& origin, const Vector3& dir, const Vector3& v0, const Vector3& v1,
                 const Vector3& v2, float tMax, bool cullBack, float frontSign, float& t, float& u, float& v);

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);
// The barycentric weights of p (projected onto the triangle's plane).
Vector3 Barycentric(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

// The parameter range [t0, t1] of a ray inside a box [min, max]; false when it misses.
bool RayAabb(const Vector3& origin, const Vector3& dir, const Vector3& min, const Vector3& max, float& t0,
             float& t1);

}  // namespace shape_math
}  // namespace engine
