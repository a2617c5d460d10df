// Vector types (glm's, under the engine's names) and the helpers game code
// expects on them. Left-handed: x right, y up, z forward; angles in degrees.
#pragma once

#include <limits>

#include "engine/core/math/glm.h"

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;

namespace Vec3 {

inline constexpr Vector3 zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 back{0.0f, 0.0f, -1.0f};

inline float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
inline Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
inline Vector3 Min(const Vector3& a, const Vector3& b) { return glm::min(a, b); }
inline Vector3 Max(const Vector3& a, const Vector3& b) { return glm::max(a, b); }

// The unit vector along v, or zero when v is shorter than 1e-5.
Vector3 Normalized(const Vector3& v);
// A unit vector perpendicular to v (v need not be normalized; zero gives right).
Vector3 Orthogonal(const Vector3& v);

Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped to [0, 1]
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Moves current toward target by at most maxDistanceDelta, never past it.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

// The unsigned angle between two vectors in degrees, in [0, 180]; 0 when either is zero.
float Angle(const Vector3& from, const Vector3& to);
// Angle(from, to) signed by the turn's sense about axis: the sign of
// Dot(axis, Cross(from, to)), so forward to right about up is positive.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);

// Critically damped spring toward target; velocity is carried between calls.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                   float smoothTime, float maxSpeed, float deltaTime);

// Spherical interpolation: the direction turns along the great arc and the
// magnitude is interpolated linearly.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);  // t clamped to [0, 1]
Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);

}  // namespace Vec3

namespace Vec2 {

inline constexpr Vector2 zero{0.0f, 0.0f};
inline constexpr Vector2 one{1.0f, 1.0f};
inline constexpr Vector2 up{0.0f, 1.0f};
inline constexpr Vector2 down{0.0f, -1.0f};
inline constexpr Vector2 left{-1.0f, 0.0f};
inline constexpr Vector2 right{1.0f, 0.0f};

inline float Dot(const Vector2& a, const Vector2& b) { return glm::dot(a, b); }
inline float SqrMagnitude(const Vector2& v) { return glm::dot(v, v); }
inline float Magnitude(const Vector2& v) { return glm::length(v); }
inline float Distance(const Vector2& a, const Vector2& b) { return glm::length(a - b); }
inline Vector2 Scale(const Vector2& a, const Vector2& b) { return a * b; }
inline Vector2 Min(const Vector2& a, const Vector2& b) { return glm::min(a, b); }
inline Vector2 Max(const Vector2& a, const Vector2& b) { return glm::max(a, b); }
// v turned 90 degrees counter-clockwise: (-y, x).
inline Vector2 Perpendicular(const Vector2& v) { return Vector2(-v.y, v.x); }

Vector2 Normalized(const Vector2& v);                       // zero when shorter than 1e-5
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);  // t clamped to [0, 1]
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
float Angle(const Vector2& from, const Vector2& to);  // degrees, [0, 180]
// Positive when "to" is counter-clockwise from "from".
float SignedAngle(const Vector2& from, const Vector2& to);
Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
Vector2 ClampMagnitude(const Vector2& v, float maxLength);
Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                   float smoothTime, float maxSpeed, float deltaTime);

}  // namespace Vec2

}  // namespace engine
