/*
 * Builds, converts, measures and interpolates rotations. Euler and EulerAngles are a pair bound by
 * one multiplication order, and LookRotation falls back on FromToRotation when its up vector gives
 * no sideways direction. Slerp and Lerp clamp t and pass it to their unclamped forms, while
 * RotateTowards turns an angle limit into a t for SlerpUnclamped. Since q and -q are the same
 * rotation, the interpolations and Angle first settle on the nearer of the two.
 */
#include "engine/core/math/quaternion.h"

#include <cmath>

#include "engine/core/math/mathf.h"

namespace engine::Quat {

namespace {

float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
  if (wrapped < 0.0) wrapped += 360.0;
  float result = static_cast<float>(wrapped);
  // Rounding to float can land on 360 itself, and -0 reads badly.
  if (result >= 360.0f || result == 0.0f) result = 0.0f;
  return result;
}

}  // namespace

Quaternion Euler(float x, float y, float z) {
  Quaternion qx = glm::angleAxis(x * Mathf::Deg2Rad, Vec3::right);
  Quaternion qy = glm::angleAxis(y * Mathf::Deg2Rad, Vec3::up);
  Quaternion qz = glm::angleAxis(z * Mathf::Deg2Rad, Vec3::forward);
  // EulerAngles takes its matrix entries from this exact product; changing the order here alone
  // breaks the round trip.
  return qy * qx * qz;
}

Vector3 EulerAngles(const Quaternion& rotation) {
  glm::dquat q = glm::normalize(glm::dquat(rotation.w, rotation.x, rotation.y, rotation.z));
  double w = q.w, x = q.x, y = q.y, z = q.z;
  // Entries of the rotation matrix R = Ry * Rx * Rz (row, column):
  // R12 = -sin(ex); R02 = sin(ey) cos(ex), R22 = cos(ey) cos(ex).
  double r00 = 1.0 - 2.0 * (y * y + z * z);
  double r02 = 2.0 * (x * z + w * y);
  double r12 = 2.0 * (y * z - w * x);
  double r20 = 2.0 * (x * z - w * y);
  double r22 = 1.0 - 2.0 * (x * x + y * y);
  // Both entries share the factor cos(ex), so their root is its absolute value. Being
  // non-negative, it keeps ex within -90 to 90 degrees, which wraps to 0..90 or 270..360.
  double cosX = std::sqrt(r02 * r02 + r22 * r22);
  double ex = std::atan2(-r12, cosX);
  double ey;
  double ez = 0.0;
  if (cosX > 1e-6) {
    ey = std::atan2(r02, r22);
    // z is what is left once x and y are undone, so that any error in y near
    // the gimbal lock is taken up by z and Euler(result) still gives q.
    glm::dquat qx = glm::angleAxis(ex, glm::dvec3(1.0, 0.0, 0.0));
    glm::dquat qy = glm::angleAxis(ey, glm::dvec3(0.0, 1.0, 0.0));
    // Undoing y and x leaves a pure z turn, whose z and w are the sine and cosine of half the
    // angle.
    glm::dquat rest = glm::conjugate(qy * qx) * q;
    ez = 2.0 * std::atan2(rest.z, rest.w);
  } else {
    // Gimbal lock (x at +-90): only y - z (or y + z) is defined; y takes it all.
    ey = std::atan2(-r20, r00);
  }
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  return Vector3(WrapDegrees(ex * kToDegrees), WrapDegrees(ey * kToDegrees),
                 WrapDegrees(ez * kToDegrees));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Vec3::Normalized(axis);
  if (n == Vec3::zero) return Identity();
  return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

void ToAngleAxis(const Quaternion& rotation, float& degrees, Vector3& axis) {
  Quaternion q = glm::normalize(rotation);
  Vector3 v(q.x, q.y, q.z);
  float sine = glm::length(v);
  // The sine is never negative, so the half angle lies in 0..180 degrees. atan2 stays accurate for
  // tiny angles, where acos of a value near 1 loses digits.
  degrees = 2.0f * std::atan2(sine, q.w) * Mathf::Rad2Deg;
  axis = sine > 1e-7f ? v / sine : Vec3::right;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = Vec3::Normalized(forward);
  if (f == Vec3::zero) return Identity();
  Vector3 right = glm::cross(Vec3::Normalized(up), f);
  float sqrRight = glm::dot(right, right);
  // With up parallel to forward the cross product vanishes and cannot be normalized.
  if (sqrRight < 1e-12f) return FromToRotation(Vec3::forward, f);
  right /= std::sqrt(sqrRight);
  // The given up need not be perpendicular to f; recomputing it makes the three columns
  // orthonormal, as quat_cast needs.
  Vector3 u = glm::cross(f, right);
  return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = Vec3::Normalized(from);
  Vector3 b = Vec3::Normalized(to);
  if (a == Vec3::zero || b == Vec3::zero) return Identity();
  Vector3 cross = glm::cross(a, b);
  float sine = glm::length(cross);
  float cosine = glm::dot(a, b);
  float angle = std::atan2(sine, cosine);
  if (sine > 1e-7f) return glm::angleAxis(angle, cross / sine);
  if (cosine > 0.0f) return Identity();
  // Opposite vectors have no cross product to serve as axis, so a perpendicular one is chosen for
  // the half turn.
  return glm::angleAxis(Mathf::PI, Vec3::Orthogonal(a));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion target = b;
  float cosine = glm::dot(a, b);
  if (cosine < 0.0f) {
    target = -b;
    cosine = -cosine;
  }
  // Close to each other, the sine used as divisor below nears zero, while a straight blend is
  // practically the same. The limit is a rotation of about 1.6 degrees.
  if (cosine > 0.9999f) return glm::normalize(a + t * (target - a));
  float angle = std::acos(Mathf::Min(cosine, 1.0f));
  float sine = std::sin(angle);
  Quaternion r = (std::sin((1.0f - t) * angle) / sine) * a + (std::sin(t * angle) / sine) * target;
  return glm::normalize(r);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion target = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(a + t * (target - a));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  Quaternion d = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
  float sine = glm::length(Vector3(d.x, d.y, d.z));
  // The absolute value of w treats d and -d alike, which holds the result to 180 degrees.
  return 2.0f * std::atan2(sine, std::fabs(d.w)) * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // For a 90 degree gap and a limit of 30, t is 1/3; a limit above the gap stops at 1.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine::Quat
