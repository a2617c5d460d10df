/*
 * Checks the vector helpers for angles, projections, clamping and interpolation, mostly on 3D
 * vectors with two checks on 2D ones. Inputs are short vectors whose results can be worked out by
 * hand. Zero-length and opposite vectors appear among them, since dividing by a length or by the
 * sine of an angle would fail there.
 */
#include <gtest/gtest.h>

#include "engine/core/math/vector.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Vector3Helpers, NormalizeAnglesAndProjections) {
  // A vector this short counts as having no direction and gives exactly zero, so rounding noise is
  // not blown up to unit length.
  EXPECT_EQ(Vec3::Normalized(Vector3(1e-6f, 0, 0)), Vec3::zero);
  ExpectNear(Vec3::Normalized(Vector3(0, 3, 4)), Vector3(0, 0.6f, 0.8f));
  // Left-handed: right x up is forward.
  EXPECT_EQ(Vec3::Cross(Vec3::right, Vec3::up), Vec3::forward);

  struct AngleCase {
    Vector3 from, to;
    float angle, signedAboutUp;
  };
  // The sign comes from which side of the given axis the turn is on. In the opposite row and the
  // last one the turn has no part about up, and the angle stays positive. A zero vector gives 0.
  const AngleCase angles[] = {{{0, 0, 1}, {1, 0, 0}, 90, 90},    {{0, 0, 1}, {-1, 0, 0}, 90, -90},
                              {{0, 0, 1}, {0, 0, -2}, 180, 180}, {{1, 0, 1}, {1, 0, 1}, 0, 0},
                              {{0, 0, 0}, {1, 0, 0}, 0, 0},      {{1, 0, 0}, {1, 1, 0}, 45, 45}};
  for (const AngleCase& c : angles) {
    EXPECT_NEAR(Vec3::Angle(c.from, c.to), c.angle, 1e-3f);
    EXPECT_NEAR(Vec3::SignedAngle(c.from, c.to, Vec3::up), c.signedAboutUp, 1e-3f);
  }
  // In 2D a counterclockwise turn is positive.
  EXPECT_NEAR(Vec2::SignedAngle(Vec2::right, Vec2::up), 90.0f, 1e-3f);
  EXPECT_NEAR(Vec2::SignedAngle(Vec2::up, Vec2::right), -90.0f, 1e-3f);

  ExpectNear(Vec3::Project(Vector3(2, 3, 4), Vector3(0, 5, 0)), Vector3(0, 3, 0));
  // Projecting onto a zero vector gives zero, not the NaN of a division by its squared length.
  EXPECT_EQ(Vec3::Project(Vector3(2, 3, 4), Vec3::zero), Vec3::zero);
  ExpectNear(Vec3::ProjectOnPlane(Vector3(2, 3, 4), Vec3::up), Vector3(2, 0, 4));
  // Reflecting flips the part along the normal, here y, and keeps the rest.
  ExpectNear(Vec3::Reflect(Vector3(1, -1, 0), Vec3::up), Vector3(1, 1, 0));
  ExpectNear(Vec3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2));
  ExpectNear(Vec3::ClampMagnitude(Vector3(0, 0, 1), 2), Vector3(0, 0, 1));
}

TEST(Vector3Helpers, MoveTowardsLerpAndSlerp) {
  ExpectNear(Vec3::MoveTowards(Vec3::zero, Vector3(0, 0, 10), 3), Vector3(0, 0, 3));
  ExpectNear(Vec3::MoveTowards(Vec3::zero, Vector3(0, 0, 10), 30), Vector3(0, 0, 10));
  ExpectNear(Vec3::Lerp(Vec3::zero, Vec3::one, 1.5f), Vec3::one);
  ExpectNear(Vec3::LerpUnclamped(Vec3::zero, Vec3::one, 1.5f), Vector3(1.5f));

  // Direction turns along the arc, the length goes linearly from 1 to 3.
  const float h = std::sqrt(0.5f);
  // Half way along, the length is 2 and the direction is 45 degrees between the two ends.
  ExpectNear(Vec3::Slerp(Vec3::forward, Vec3::right * 3.0f, 0.5f), Vector3(h, 0, h) * 2.0f);
  ExpectNear(Vec3::Slerp(Vec3::forward, Vec3::right, 2.0f), Vec3::right);
  // Opposite directions do not fix the plane of the arc, so the test asks just for unit length and
  // a right angle to forward.
  Vector3 half = Vec3::Slerp(Vec3::forward, Vec3::back, 0.5f);
  EXPECT_NEAR(Vec3::Magnitude(half), 1.0f, 1e-5f);
  EXPECT_NEAR(Vec3::Dot(half, Vec3::forward), 0.0f, 1e-5f);
  // With no angle between the ends there is no arc to follow, and the length alone is
  // interpolated. Below, zero has no direction, so the result is half of up.
  ExpectNear(Vec3::Slerp(Vec3::up, Vec3::up * 2.0f, 0.5f), Vec3::up * 1.5f);
  ExpectNear(Vec3::Slerp(Vec3::zero, Vec3::up, 0.5f), Vec3::up * 0.5f);
}

}  // namespace
}  // namespace engine
