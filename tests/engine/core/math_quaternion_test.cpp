/*
 * Checks quaternion rotations mostly by what they do to known axes or by the angle between two
 * rotations, because q and -q have different components but turn things alike. The tests cover
 * Euler angles in both directions, rotations built from a forward and an up vector or from two
 * directions, and interpolation between rotations. Angles are in degrees. Many table rows sit at
 * places where a formula breaks down, such as a pitch of 90, opposite directions or vectors of
 * zero length.
 */
#include <gtest/gtest.h>

#include "engine/core/math/mathf.h"
#include "engine/core/math/quaternion.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected,
                        float degrees = 1e-2f) {
  // The components go into the message because the angle alone does not show which rotation came
  // out.
  EXPECT_LT(Quat::Angle(actual, expected), degrees) << "actual (w " << actual.w << ", " << actual.x
                                                    << ", " << actual.y << ", " << actual.z << ")";
}

TEST(QuaternionEuler, AppliesZThenXThenY) {
  // These three fix the sense of each axis: a positive turn about y takes forward to the right,
  // about x takes forward down, and about z takes right up.
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::forward, Vec3::right);
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::forward, Vec3::down);
  ExpectNear(Quat::Euler(0, 0, 90) * Vec3::right, Vec3::up);
  // These two tell the order apart: x before y keeps the pitched forward down,
  // z before y keeps the rolled right up.
  ExpectNear(Quat::Euler(90, 90, 0) * Vec3::forward, Vec3::down);
  ExpectNear(Quat::Euler(0, 90, 90) * Vec3::right, Vec3::up);
  // z goes first and turns right into up, then x tips up onto forward. With x first, right would
  // stay where it is and end as up.
  ExpectNear(Quat::Euler(90, 0, 90) * Vec3::right, Vec3::forward);
  // In a quaternion product the right-hand factor acts first, so reading from the right gives z,
  // x, y. The 200 and 400 check that angles past a half or full turn work as well.
  for (const Vector3& e : {Vector3(10, 20, 30), Vector3(-45, 200, 75), Vector3(89, -10, 400)}) {
    ExpectSameRotation(Quat::Euler(e), Quat::AngleAxis(e.y, Vec3::up) *
                                           Quat::AngleAxis(e.x, Vec3::right) *
                                           Quat::AngleAxis(e.z, Vec3::forward));
  }
}

TEST(QuaternionEuler, EulerAnglesRoundTrip) {
  // The rows include x at exactly 90 and -90, just short of them, and well past them, where the
  // same rotation has more than one set of angles.
  const Vector3 angles[] = {{0, 0, 0},        {30, 0, 0},     {0, 45, 0},      {0, 0, 60},
                            {10, 20, 30},     {-30, 200, 15}, {45, -135, 170}, {89, 10, 20},
                            {-89.9f, 33, 44}, {90, 30, 0},    {-90, 30, 0},    {90, 30, 40},
                            {270, 0, 10},     {120, 0, 0},    {180, 180, 180}, {359.5f, 720, -1}};
  for (const Vector3& e : angles) {
    Quaternion q = Quat::Euler(e);
    Vector3 back = Quat::EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
      // Angles come back from 0 up to but not including 360, so an input of -1 returns as 359.
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Comparing rotations works for every row, even where the angles differ: (120, 0, 0) is the
    // same rotation as (60, 180, 180).
    ExpectSameRotation(Quat::Euler(back), q);
    // Within the principal range of x the angles themselves come back.
    if (e.x > -90.0f && e.x < 90.0f) {
      for (int i = 0; i < 3; ++i) {
        // DeltaAngle ignores full turns, so a returned 359 matches an input of -1 and 0 matches
        // 720.
        EXPECT_NEAR(Mathf::DeltaAngle(back[i], e[i]), 0.0f, 1e-2f)
            << "axis " << i << " of (" << e.x << ", " << e.y << ", " << e.z << ")";
      }
    }
  }
  // Gimbal lock: z folds into y.
  ExpectNear(Quat::EulerAngles(Quat::Euler(90, 30, 40)), Vector3(90, 350, 0), 1e-2f);
}

TEST(QuaternionLookRotation, MapsForwardAndKeepsUp) {
  struct Case {
    Vector3 forward;
    Vector3 up;
  };
  // Forward need not have unit length, and up need not be perpendicular to it, as in the row with
  // (1, 0, 1) and (1, 1, 0).
  const Case cases[] = {{{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, -3}, {0, 1, 0}},
                        {{1, 2, 3}, {0, 1, 0}}, {{1, 0, 1}, {1, 1, 0}}, {{0, -1, 0.5f}, {0, 0, 1}},
                        {{2, 0, 0}, {0, 0, -1}}};
  for (const Case& c : cases) {
    Quaternion q = Quat::LookRotation(c.forward, c.up);
    Vector3 f = Vec3::Normalized(c.forward);
    ExpectNear(q * Vec3::forward, f);
    // The rotated up is perpendicular to forward and on the side of the given up.
    Vector3 up = q * Vec3::up;
    EXPECT_NEAR(Vec3::Dot(up, f), 0.0f, 1e-5f);
    // Projecting removes the part of up that lies along forward. For up (1, 1, 0) and forward (1,
    // 0, 1) it leaves (0.5, 1, -0.5), which is then normalized.
    ExpectNear(up, Vec3::Normalized(Vec3::ProjectOnPlane(c.up, f)));
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
  }
  // A zero forward gives no direction to look in, so the result is no rotation.
  ExpectSameRotation(Quat::LookRotation(Vec3::zero), Quat::Identity());
  // Forward parallel to up still turns +z onto forward.
  ExpectNear(Quat::LookRotation(Vec3::up, Vec3::up) * Vec3::forward, Vec3::up);
  ExpectNear(Quat::LookRotation(Vec3::down) * Vec3::forward, Vec3::down);
}

TEST(QuaternionFromTo, TurnsFromOntoToIncludingOpposites) {
  struct Case {
    Vector3 from;
    Vector3 to;
  };
  // For exactly opposite directions the cross product is zero and gives no axis, so one has to be
  // chosen; (1e-4, 0, -1) comes close to that case. The loop checks where from ends up, not which
  // axis was taken.
  const Case cases[] = {{{0, 0, 1}, {1, 0, 0}},      {{0, 0, 1}, {0, 0, -1}},
                        {{0, 1, 0}, {0, -1, 0}},     {{1, 0, 0}, {-1, 0, 0}},
                        {{1, 2, 3}, {-2, -4, -6}},   {{1, 2, 3}, {1, 2, 3}},
                        {{0, 0, 1}, {1e-4f, 0, -1}}, {{3, 0, 0}, {0, 5, 5}}};
  for (const Case& c : cases) {
    Quaternion q = Quat::FromToRotation(c.from, c.to);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    ExpectNear(q * Vec3::Normalized(c.from), Vec3::Normalized(c.to));
  }
  // With a zero vector there is no direction to turn from, and the result is no rotation.
  ExpectSameRotation(Quat::FromToRotation(Vec3::zero, Vec3::up), Quat::Identity());
}

TEST(QuaternionInterpolation, SlerpLerpRotateTowardsAndAngle) {
  Quaternion a = Quat::Identity();
  Quaternion b = Quat::Euler(0, 90, 0);
  ExpectSameRotation(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 45, 0));
  ExpectSameRotation(Quat::Slerp(a, -b, 0.5f), Quat::Euler(0, 45, 0));  // shorter arc
  // Slerp clamps t to 1 and stops at b, while the unclamped form below goes on past it to 180
  // degrees.
  ExpectSameRotation(Quat::Slerp(a, b, 2.0f), b);
  ExpectSameRotation(Quat::SlerpUnclamped(a, b, 2.0f), Quat::Euler(0, 180, 0));
  ExpectSameRotation(Quat::Lerp(a, -b, 0.5f), Quat::Euler(0, 45, 0));
  EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 30, 0), Quat::Euler(0, 100, 0)), 70.0f, 1e-3f);
  EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 10, 0), Quat::Euler(0, 350, 0)), 20.0f, 1e-3f);
  // Tiny angles need care: the cosine of the half angle, 0.005 degrees, differs from 1 by about
  // 4e-9, which a float cannot hold, so a plain arc cosine of it would give 0.
  EXPECT_NEAR(Quat::Angle(a, Quat::Euler(0, 0.01f, 0)), 0.01f, 1e-3f);
  ExpectSameRotation(Quat::RotateTowards(a, b, 30.0f), Quat::Euler(0, 30, 0));
  // The step is larger than the 90 degrees left, so the turn ends at b without going beyond it.
  ExpectSameRotation(Quat::RotateTowards(a, b, 200.0f), b);

  float degrees = 0.0f;
  Vector3 axis;
  // The axis has length 2 on purpose: it has to be normalized on the way in. The angle keeps its
  // 250 degrees and is not turned into 110 about the opposite axis.
  Quat::ToAngleAxis(Quat::AngleAxis(250.0f, Vector3(0, 2, 0)), degrees, axis);
  EXPECT_NEAR(degrees, 250.0f, 1e-3f);
  ExpectNear(axis, Vec3::up);
  ExpectSameRotation(Quat::Inverse(b) * b, Quat::Identity());
}

}  // namespace
}  // namespace engine
