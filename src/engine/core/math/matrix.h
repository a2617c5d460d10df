// 4x4 matrices as glm's column-major mat4, with the helpers game code expects:
// TRS poses, point and vector transforms, and the camera's clip matrix.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"

namespace engine {

using Matrix4x4 = glm::mat4;

namespace Mat4 {

inline Matrix4x4 Identity() { return Matrix4x4(1.0f); }
inline Matrix4x4 Zero() { return Matrix4x4(0.0f); }

// Translation * rotation * scale.
Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
Matrix4x4 Translate(const Vector3& v);
Matrix4x4 Rotate(const Quaternion& q);
Matrix4x4 Scale(const Vector3& v);
// The inverse; the zero matrix when m is singular.
Matrix4x4 Inverse(const Matrix4x4& m);

// m * (p, 1) divided by its w (projective transform).
Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p);
// m * (p, 1) without the divide (affine transform).
Vector3 MultiplyPoint3x4(const Matrix4x4& m, const Vector3& p);
// The upper 3x3 of m times v (no translation).
Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v);

// The usual clip matrix for view space looking down -z: z = -near maps to -1
// and z = -far to +1 in normalized device coordinates. Bad arguments log an
// error and give the identity.
Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
// The orthographic counterpart, same depth range.
Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

// Parts of a TRS matrix. A mirroring (negative determinant) shows as a negative
// x scale, so TRS(GetPosition, GetRotation, GetLossyScale) rebuilds m.
inline Vector3 GetPosition(const Matrix4x4& m) { return Vector3(m[3]); }
Quaternion GetRotation(const Matrix4x4& m);
Vector3 GetLossyScale(const Matrix4x4& m);

}  // namespace Mat4

}  // namespace engine
