/*
 * Implements the 2D and 3D vector helpers. Most operations common to both sizes live once in
 * templates, and the Vec2 and Vec3 functions are thin wrappers, so a change to a template affects
 * both. Spherical interpolation, projection and orthogonal vectors exist for 3D only. Near-zero
 * lengths are caught before a division where a direction is needed. SmoothDamp alone carries state
 * between calls, in the velocity its caller owns and must pass back unchanged.
 */
#include "engine/core/math/vector.h"

#include <cmath>

#include "engine/core/math/mathf.h"

namespace engine {

namespace {

// Shared by NormalizedOf and SlerpUnclamped, so both agree on when a vector is too short to have a
// direction.
constexpr float kNormalizeEpsilon = 1e-5f;

template <typename V>
V NormalizedOf(const V& v) {
  float m = glm::length(v);
  // A NaN length fails this comparison and gives zero as well.
  return m > kNormalizeEpsilon ? v / m : V(0.0f);
}

template <typename V>
V MoveTowardsOf(const V& current, const V& target, float maxDistanceDelta) {
  V toTarget = target - current;
  float sqrDistance = glm::dot(toTarget, toTarget);
  // The zero test prevents a division by zero below. The sign test is needed because squaring
  // hides the sign: a negative delta must not snap to the target but moves away from it.
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

template <typename V>
float AngleOf(const V& from, const V& to) {
  float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient slightly past 1, for which acos would return NaN.
  float cosine = Mathf::Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * Mathf::Rad2Deg;
}

template <typename V>
V ClampMagnitudeOf(const V& v, float maxLength) {
  float sqr = glm::dot(v, v);
  // Comparing squares saves the root for vectors already short enough. (3, 4) limited to 2 has 25
  // > 4 and becomes (1.2, 1.6).
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

template <typename V>
V SmoothDampOf(const V& current, V target, V& velocity, float smoothTime, float maxSpeed,
               float deltaTime) {
  // With no time passed, or a NaN step, position and velocity both stay as they are.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  V change = current - target;
  V originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  float sqrChange = glm::dot(change, change);
  // Capping the distance to the target limits the speed, because the spring's pull grows with that
  // distance.
  if (sqrChange > maxChange * maxChange) change = change / std::sqrt(sqrChange) * maxChange;
  // The working target moves to match the capped change; the real one is kept in originalTarget
  // for the overshoot test.
  target = current - change;
  V temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  V output = target + (change + temp) * decay;
  // Never overshoot the original target.
  if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
    // A positive dot product means output lies beyond the target in the direction of travel.
    // Velocity is cleared too, or the next call would carry on past it.
    output = originalTarget;
    velocity = V(0.0f);
  }
  return output;
}

}  // namespace

namespace Vec3 {

Vector3 Normalized(const Vector3& v) { return NormalizedOf(v); }

Vector3 Orthogonal(const Vector3& v) {
  Vector3 n = Normalized(v);
  if (n == zero) return right;
  // Cross with the axis least aligned with v.
  Vector3 axis = std::fabs(n.x) < 0.57f ? right : (std::fabs(n.y) < 0.57f ? up : forward);
  // The axis picked has a component below 0.6 in n, so the cross product is at least 0.8 long and
  // can be normalized.
  return glm::normalize(glm::cross(n, axis));
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  return a + (b - a) * Mathf::Clamp01(t);
}
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  return MoveTowardsOf(current, target, maxDistanceDelta);
}

float Angle(const Vector3& from, const Vector3& to) { return AngleOf(from, to); }

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  return Angle(from, to) * Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  float sqr = glm::dot(onNormal, onNormal);
  if (sqr < std::numeric_limits<float>::min()) return zero;
  // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (2, 0, 0) gives
  // the factor 6 / 4 and the result (3, 0, 0).
  return onNormal * (glm::dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  // A zero planeNormal projects to zero, so v comes back unchanged.
  return v - Project(v, planeNormal);
}

Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
  // inNormal must have unit length, or the reflected part is scaled by its square. (1, -1, 0) off
  // (0, 1, 0) gives (1, 1, 0).
  return inDirection - 2.0f * glm::dot(inNormal, inDirection) * inNormal;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) { return ClampMagnitudeOf(v, maxLength); }

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                   float smoothTime, float maxSpeed, float deltaTime) {
  return SmoothDampOf(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  float magnitudeA = Magnitude(a);
  float magnitudeB = Magnitude(b);
  // A vector this short has no usable direction to turn from or to, so the blend is linear.
  if (magnitudeA < kNormalizeEpsilon || magnitudeB < kNormalizeEpsilon) {
    return LerpUnclamped(a, b, t);
  }
  Vector3 dirA = a / magnitudeA;
  Vector3 dirB = b / magnitudeB;
  Vector3 cross = glm::cross(dirA, dirB);
  float sine = Magnitude(cross);
  float cosine = glm::dot(dirA, dirB);
  Vector3 axis;
  if (sine > 1e-6f) {
    axis = cross / sine;
  } else if (cosine > 0.0f) {
    return LerpUnclamped(a, b, t);  // same direction: only the length changes
  } else {
    axis = Orthogonal(dirA);  // opposite: any great arc will do
  }
  float angle = std::atan2(sine, cosine) * t;
  Vector3 direction = glm::angleAxis(angle, axis) * dirA;
  // Halfway from (2, 0, 0) to (0, 4, 0) the direction has turned 45 degrees and the length is 3.
  return direction * (magnitudeA + (magnitudeB - magnitudeA) * t);
}

}  // namespace Vec3

namespace Vec2 {

Vector2 Normalized(const Vector2& v) { return NormalizedOf(v); }
Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
  return a + (b - a) * Mathf::Clamp01(t);
}
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  return MoveTowardsOf(current, target, maxDistanceDelta);
}

float Angle(const Vector2& from, const Vector2& to) { return AngleOf(from, to); }

float SignedAngle(const Vector2& from, const Vector2& to) {
  // The signed term is the z of the 3D cross product: from (1, 0) to (0, 1) it is 1, giving +90.
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
  return inDirection - 2.0f * glm::dot(inNormal, inDirection) * inNormal;
}

Vector2 ClampMagnitude(const Vector2& v, float maxLength) { return ClampMagnitudeOf(v, maxLength); }

Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                   float smoothTime, float maxSpeed, float deltaTime) {
  return SmoothDampOf(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace Vec2

}  // namespace engine
