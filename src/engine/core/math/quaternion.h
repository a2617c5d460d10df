// Rotations as glm quaternions, with the helpers game code expects. Angles in
// degrees; Euler angles apply z, then x, then y (q = qy * qx * qz). Note that
// glm's constructor takes (w, x, y, z). A vector is rotated by q * v.
#pragma once

#include "engine/core/math/vector.h"

namespace engine {

using Quaternion = glm::quat;

namespace Quat {

inline Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation by z degrees about z, then x about x, then y about y.
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
// Euler angles of q, each in [0, 360), such that Euler(EulerAngles(q)) is q.
// At x = 90 or 270 (gimbal lock) z is 0 and y carries the whole turn.
Vector3 EulerAngles(const Quaternion& q);

Quaternion AngleAxis(float degrees, const Vector3& axis);
// Angle in [0, 360] and a unit axis; the identity gives 0 about right.
void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis);

// The rotation whose +z is forward and whose +y lies in the plane of forward and up.
// A zero forward gives the identity; a forward parallel to up gives the shortest
// turn of +z onto forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
// The shortest rotation taking the direction of from to that of to (180 degrees
// about a perpendicular axis for opposite vectors; identity for a zero vector).
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

// Spherical interpolation along the shorter arc. Slerp clamps t to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Normalized linear interpolation along the shorter arc. Lerp clamps t to [0, 1].
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Turns from toward to by at most maxDegreesDelta, never past it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

// The angle in degrees, in [0, 180], of the rotation between a and b.
float Angle(const Quaternion& a, const Quaternion& b);
inline float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }
inline Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
// Unit length; a zero quaternion becomes the identity.
inline Quaternion Normalize(const Quaternion& q) { return glm::normalize(q); }

}  // namespace Quat

}  // namespace engine
