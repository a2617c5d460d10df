/*
 * Tests 4x4 matrices that are built from a position, rotation and scale, then inverted or taken
 * apart again, and perspective projections. The two tests over kPoses compare matrix results with
 * the same transform done directly on vectors and quaternions, or with a matrix rebuilt from the
 * extracted parts. The projection tests push points on the near and far planes through the matrix.
 * The bad-argument test also reads the log, whose capture is static state and has to be started,
 * cleared, read and stopped in that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/matrix.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct Pose {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
};

// Rotations are Euler angles in degrees. No scale component is 0, so each matrix can be inverted.
// Two poses have one negative component and so mirror space, which the decomposition test has to
// treat separately.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},        {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-5, 0.5f, 8}, {30, 45, 60}, {2, 3, 4}}, {{0, 0, 0}, {10, 200, -30}, {0.5f, 0.5f, 0.5f}},
    {{4, -2, 1}, {-20, 15, 170}, {-1, 2, 1}}, {{7, 7, 7}, {80, -60, 5}, {1, 1, -3}},
};

TEST(MatrixTRS, InverseTimesPointRoundTrips) {
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {-3, 4.5f, 2}, {100, -50, 25}};
  for (const Pose& pose : kPoses) {
    Quaternion rotation = Quat::Euler(pose.euler);
    Matrix4x4 m = Mat4::TRS(pose.position, rotation, pose.scale);
    Matrix4x4 inverse = Mat4::Inverse(m);
    for (const Vector3& p : points) {
      Vector3 world = Mat4::MultiplyPoint3x4(m, p);
      // Scale first, then rotate, then translate.
      ExpectNear(world, pose.position + rotation * (p * pose.scale), 1e-3f);
      // The looser tolerance allows for points up to 100 units out, scaled by as much as 4, where
      // float rounding is larger.
      ExpectNear(Mat4::MultiplyPoint(inverse, world), p, 1e-3f);
    }
    // A vector is a direction with a length, so the position has no part in the expected result.
    ExpectNear(Mat4::MultiplyVector(m, Vec3::forward), rotation * (Vec3::forward * pose.scale));
  }
}

TEST(MatrixTRS, DecomposesIntoPositionRotationAndLossyScale) {
  for (const Pose& pose : kPoses) {
    Matrix4x4 m = Mat4::TRS(pose.position, Quat::Euler(pose.euler), pose.scale);
    ExpectNear(Mat4::GetPosition(m), pose.position);
    // A mirrored matrix splits into rotation and scale in more than one way: mirroring x equals
    // mirroring y plus a half turn about z. The parts may then differ from the inputs, but put
    // together they have to give the same matrix.
    Matrix4x4 rebuilt =
        Mat4::TRS(Mat4::GetPosition(m), Mat4::GetRotation(m), Mat4::GetLossyScale(m));
    // Column 3 holds the translation. The conversion to Vector3 drops the fourth row, so that row
    // is not compared.
    for (int column = 0; column < 4; ++column) {
      ExpectNear(Vector3(rebuilt[column]), Vector3(m[column]));
    }
    if (pose.scale.x > 0 && pose.scale.y > 0 && pose.scale.z > 0) {
      ExpectNear(Mat4::GetLossyScale(m), pose.scale);
      EXPECT_LT(Quat::Angle(Mat4::GetRotation(m), Quat::Euler(pose.euler)), 1e-2f);
    }
  }
  // A singular matrix has no inverse: the zero matrix stands for it.
  EXPECT_EQ(Mat4::Inverse(Mat4::Scale(Vector3(1, 0, 1))), Mat4::Zero());
}

TEST(MatrixPerspective, MapsNearToMinusOneAndFarToPlusOne) {
  struct Case {
    float fov, aspect, zNear, zFar;
  };
  const Case cases[] = {{60, 16.0f / 9.0f, 0.3f, 1000}, {90, 1, 0.01f, 10}, {35, 0.5f, 2, 50}};
  for (const Case& c : cases) {
    Matrix4x4 p = Mat4::Perspective(c.fov, c.aspect, c.zNear, c.zFar);
    // The view looks along -z, so a point on the near plane has z = -zNear. The next check moves
    // it sideways, which must not change its depth.
    EXPECT_NEAR(Mat4::MultiplyPoint(p, Vector3(0, 0, -c.zNear)).z, -1.0f, 1e-4f);
    EXPECT_NEAR(Mat4::MultiplyPoint(p, Vector3(0.2f, -0.1f, -c.zNear)).z, -1.0f, 1e-4f);
    EXPECT_NEAR(Mat4::MultiplyPoint(p, Vector3(0, 0, -c.zFar)).z, 1.0f, 1e-3f);
    // The top edge of the view at the near plane lands on y = +1.
    float top = c.zNear * std::tan(c.fov * 0.5f * Mathf::Deg2Rad);
    // The field of view is the vertical one; the width follows from the aspect. At 90 degrees,
    // aspect 1 and near 0.01 the corner is (0.01, 0.01).
    Vector3 corner = Mat4::MultiplyPoint(p, Vector3(top * c.aspect, top, -c.zNear));
    EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
  }
}

TEST(MatrixPerspective, BadArgumentsLogAndGiveIdentity) {
  Log::StartCapture();
  // Clearing after the start makes the count below cover just the three calls that follow.
  Log::ClearCaptured();
  // An aspect of 0, a field of view of 0 and equal near and far planes would each lead to a
  // division by zero.
  EXPECT_EQ(Mat4::Perspective(60, 0, 0.3f, 100), Mat4::Identity());
  EXPECT_EQ(Mat4::Perspective(0, 1, 0.3f, 100), Mat4::Identity());
  EXPECT_EQ(Mat4::Perspective(60, 1, 5, 5), Mat4::Identity());
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 3);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "Mat4::Perspective"));
  Log::StopCapture();
}

}  // namespace
}  // namespace engine
