/*
 * Composes, inverts, applies and decomposes matrices whose columns 0 to 2 carry the scaled axes
 * and column 3 the translation. TRS packs a pose into that layout, and GetRotation and
 * GetLossyScale read it back from the same columns. Those two must agree on where a mirroring
 * goes, or their results no longer rebuild the matrix.
 */
#include "engine/core/math/matrix.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math/mathf.h"

namespace engine::Mat4 {

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4x4 m = glm::mat4_cast(glm::normalize(rotation));
  // Scaling the columns equals multiplying by the scale matrix on the right, so scale acts before
  // rotation.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vector4(position, 1.0f);
  return m;
}

Matrix4x4 Translate(const Vector3& v) { return glm::translate(Matrix4x4(1.0f), v); }
Matrix4x4 Rotate(const Quaternion& q) { return glm::mat4_cast(glm::normalize(q)); }
Matrix4x4 Scale(const Vector3& v) { return glm::scale(Matrix4x4(1.0f), v); }

Matrix4x4 Inverse(const Matrix4x4& m) {
  float det = glm::determinant(m);
  // Only an exact zero counts as singular; a NaN or overflowed determinant gives the zero matrix
  // too.
  if (det == 0.0f || !std::isfinite(det)) return Zero();
  return glm::inverse(m);
}

Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p) {
  Vector4 r = m * Vector4(p, 1.0f);
  // An affine m leaves w at 1. With a Perspective matrix w is -p.z, so p must not lie at z = 0.
  return Vector3(r) / r.w;
}

Vector3 MultiplyPoint3x4(const Matrix4x4& m, const Vector3& p) {
  return Vector3(m * Vector4(p, 1.0f));
}

Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v) { return glm::mat3(m) * v; }

Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  // The negated range test also rejects a NaN field of view, since comparisons with NaN are false.
  if (!(fovDegrees > 0.0f && fovDegrees < 180.0f) || !(aspect != 0.0f) || !std::isfinite(aspect) ||
      zNear == zFar) {
    Debug::LogError("Mat4::Perspective: bad projection (fov " + std::to_string(fovDegrees) +
                    ", aspect " + std::to_string(aspect) + ", near " + std::to_string(zNear) +
                    ", far " + std::to_string(zFar) + ")");
    return Identity();
  }
  return glm::perspectiveRH_NO(fovDegrees * Mathf::Deg2Rad, aspect, zNear, zFar);
}

Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  if (left == right || bottom == top || zNear == zFar) {
    Debug::LogError("Mat4::Ortho: empty view volume (left " + std::to_string(left) + ", right " +
                    std::to_string(right) + ", bottom " + std::to_string(bottom) + ", top " +
                    std::to_string(top) + ", near " + std::to_string(zNear) + ", far " +
                    std::to_string(zFar) + ")");
    return Identity();
  }
  return glm::orthoRH_NO(left, right, bottom, top, zNear, zFar);
}

Quaternion GetRotation(const Matrix4x4& m) {
  Vector3 x(m[0]);
  Vector3 y(m[1]);
  Vector3 z(m[2]);
  // A flattened axis is rebuilt from the other two so the rotation stays defined.
  Vector3 forward = Vec3::SqrMagnitude(z) > 1e-12f ? z : glm::cross(x, y);
  Vector3 up = Vec3::SqrMagnitude(y) > 1e-12f ? y : glm::cross(z, x);
  return Quat::LookRotation(forward, up);
}

Vector3 GetLossyScale(const Matrix4x4& m) {
  glm::mat3 basis(m);
  float sx = glm::length(basis[0]);
  // Lengths lose the sign, so a mirroring on any axis is booked on x: scale (1, -2, 1) reads as
  // (-1, 2, 1), and GetRotation makes up for it with a half turn about z.
  if (glm::determinant(basis) < 0.0f) sx = -sx;
  return Vector3(sx, glm::length(basis[1]), glm::length(basis[2]));
}

}  // namespace engine::Mat4
