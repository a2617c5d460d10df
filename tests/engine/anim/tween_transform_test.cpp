/*
 * Runs transform tweens frame by frame against a real test object and checks where it stands part
 * way and at the end. The fixture makes one object and makes linear easing the default, so an
 * expected midpoint is a plain fraction of the path. A test sets the start, creates the tween,
 * steps time and then reads the transform back; nothing moves until frames are stepped or a tween
 * is completed by hand. Moves, rotations, scales, punches, shakes and jumps are covered, then a
 * null transform and the lookup of tweens by their transform.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/math/mathf.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

// An eighth of a second is exact in binary, so eight frames add up to exactly 1 s and a one-second
// tween ends on the eighth frame, with no rounding left over.
constexpr double kFrame = 0.125;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}
// Compares the angle between the two rather than Euler numbers, because one orientation has many
// Euler forms: 720 on y and 0 on y must pass as equal.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) { EXPECT_NEAR(Quat::Angle(a, b), 0.0f, 0.05f); }

class TransformTweens : public testing_support::TestWorld {
 protected:
  // The base SetUp runs first because the object is created in the world it prepares. Linear
  // easing is what lets the tests expect half the path after half the time.
  void SetUp() override {
    TestWorld::SetUp();
    Time::set_fixedDeltaTime(0.0f);
    Tweens::set_defaultEase(Ease::Linear);
    go = GameObject::Create("item");
    t = go->transform();
  }
  void Frames(int n) { StepFrames(n, kFrame); }
  GameObject* go = nullptr;
  Transform* t = nullptr;
};

TEST_F(TransformTweens, MovesInWorldAndLocalSpaceAndSingleAxes) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->set_position(Vector3(10, 0, 0));
  // With false the child keeps its local position, zero, and so stands at world x 10. The move to
  // 12 is therefore at 11 after half a second and ends at local x 2.
  t->SetParent(parent->transform(), false);
  Tweens::DOMove(t, Vector3(12, 0, 0), 1.0f);
  Frames(4);
  ExpectNear(t->position(), Vector3(11, 0, 0));
  Frames(4);
  ExpectNear(t->localPosition(), Vector3(2, 0, 0));

  Tweens::DOLocalMove(t, Vector3(0, 4, 0), 1.0f);
  Frames(8);
  ExpectNear(t->position(), Vector3(10, 4, 0));

  // Single-axis tweens leave the other axes to each other.
  Tweens::DOMoveX(t, 14.0f, 1.0f);
  // This tween lasts half as long as the x move. After four frames z has already reached -2 while
  // x is halfway from 10 to 14, at 12.
  Tweens::DOLocalMoveZ(t, -2.0f, 0.5f);
  Frames(4);
  ExpectNear(t->position(), Vector3(12, 4, -2));
  Frames(4);
  ExpectNear(t->position(), Vector3(14, 4, -2));

  // Relative makes the 1 an offset from the y at the start: 4 + 1 = 5. Read as an absolute goal it
  // would end at 1.
  Tweens::DOMoveY(t, 1.0f, 1.0f).SetRelative();
  Frames(8);
  ExpectNear(t->position(), Vector3(14, 5, -2));
}

// Each case is a one-second turn from start to goal, checked after two frames (0.25 s) and again
// after eight.
struct RotateCase {
  const char* name;
  Vector3 start;  // local Euler angles
  Vector3 goal;
  RotateMode mode;
  Vector3 atQuarter;  // expected local Euler angles a quarter of the way
  Vector3 atEnd;
};

// The short turn of -90 is at -22.5 after a quarter, which reads as 337.5. From 90 to 450 is one
// whole turn, so a quarter adds 90 and gives 180. In the two add modes the goal is an amount to
// add: a quarter of 360 is 90, multiplied on the right of the start for the object's own axes and
// on the left for the parent's.
TEST_F(TransformTweens, RotateModes) {
  const std::vector<RotateCase> cases = {
      // The short way from 0 to 270 is -90.
      {"fast", Vector3(0), Vector3(0, 270, 0), RotateMode::Fast, Vector3(0, 337.5f, 0), Vector3(0, 270, 0)},
      // As given: 720 is two whole turns, a quarter of the way is half a turn.
      {"beyond 360", Vector3(0), Vector3(0, 720, 0), RotateMode::FastBeyond360, Vector3(0, 180, 0), Vector3(0)},
      {"beyond 360 from 90", Vector3(0, 90, 0), Vector3(0, 450, 0), RotateMode::FastBeyond360, Vector3(0, 180, 0),
       Vector3(0, 90, 0)},
      // Added about the object's own axes / the parent's axes: from a roll of
      // 90 on z, adding 90 on y turns about different lines.
      {"local axis add", Vector3(0, 0, 90), Vector3(0, 360, 0), RotateMode::LocalAxisAdd,
       Quat::EulerAngles(Quat::Euler(0, 0, 90) * Quat::Euler(0, 90, 0)), Vector3(0, 0, 90)},
      {"world axis add", Vector3(0, 0, 90), Vector3(0, 360, 0), RotateMode::WorldAxisAdd,
       Quat::EulerAngles(Quat::Euler(0, 90, 0) * Quat::Euler(0, 0, 90)), Vector3(0, 0, 90)},
  };
  for (const RotateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The start must be set before the tween is made. The previous case's tween has run its full
    // second by now, so it no longer writes to the rotation.
    t->set_localEulerAngles(c.start);
    Tweens::DOLocalRotate(t, c.goal, 1.0f, c.mode);
    Frames(2);
    ExpectSameRotation(t->localRotation(), Quat::Euler(c.atQuarter));
    Frames(6);
    ExpectSameRotation(t->localRotation(), Quat::Euler(c.atEnd));
  }
}

TEST_F(TransformTweens, WorldRotationLookAtAndQuaternions) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->set_eulerAngles(Vector3(0, 90, 0));
  t->SetParent(parent->transform(), false);
  // The goal is a world rotation: under a parent turned by 90, a world yaw of 180 leaves a local
  // yaw of 90.
  Tweens::DORotate(t, Vector3(0, 180, 0), 1.0f);
  Frames(8);
  ExpectSameRotation(t->rotation(), Quat::Euler(0, 180, 0));
  ExpectSameRotation(t->localRotation(), Quat::Euler(0, 90, 0));

  // DOLookAt takes a point, not a direction. Standing at the origin makes the direction to (5, 0,
  // 0) exactly +x.
  t->set_position(Vector3(0, 0, 0));
  Tweens::DOLookAt(t, Vector3(5, 0, 0), 1.0f);
  Frames(8);
  ExpectNear(t->forward(), Vector3(1, 0, 0));

  Tweens::DOLocalRotateQuaternion(t, Quat::Euler(30, 0, 0), 0.5f);
  Frames(4);
  ExpectSameRotation(t->localRotation(), Quat::Euler(30, 0, 0));
}

TEST_F(TransformTweens, ScaleVectorAndUniform) {
  Tweens::DOScale(t, Vector3(3, 1, 2), 1.0f);
  Frames(4);
  ExpectNear(t->localScale(), Vector3(2, 1, 1.5f));
  // Lets the first scale finish, so that two tweens do not write the scale at once.
  Frames(4);
  Tweens::DOScale(t, 0.0f, 0.5f);
  Frames(4);
  ExpectNear(t->localScale(), Vector3(0));
}

TEST_F(TransformTweens, PunchesSwingAndReturnToTheirStart) {
  struct Case {
    const char* name;
    // A plain function pointer carries no default arguments, so the call below passes all five.
    // The lambdas for read convert to pointers because they capture nothing.
    Tween (*make)(Transform*, const Vector3&, float, int, float);
    Vector3 (*read)(const Transform&);
  };
  const std::vector<Case> cases = {
      {"position", Tweens::DOPunchPosition, [](const Transform& x) { return x.localPosition(); }},
      {"scale", Tweens::DOPunchScale, [](const Transform& x) { return x.localScale(); }},
      {"rotation", Tweens::DOPunchRotation, [](const Transform& x) { return Quat::EulerAngles(x.localRotation()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t->set_localPosition(Vector3(1, 2, 3));
    t->set_localScale(Vector3(1));
    t->set_localEulerAngles(Vector3(0, 30, 0));
    const Vector3 start = c.read(*t);
    // Elasticity 0: the swings never cross to the other side of the start.
    const Vector3 punch(0, 0.5f, 0);
    // Rotation is punched by 0.5 * 40 = 20 degrees, since half a degree would be too small to
    // measure well. The reading is divided by 40 again below, so one set of limits serves the
    // three cases.
    Tween p = c.make(t, punch * (std::string(c.name) == "rotation" ? 40.0f : 1.0f), 1.0f, 10, 0.0f);
    float peak = 0.0f, lowest = 0.0f;
    for (int i = 0; i < 101; ++i) {  // a frame past the end (0.01 s frames add up to a hair under 1)
      StepFrames(1, 0.01);
      Vector3 d = c.read(*t) - start;
      // DeltaAngle gives the signed difference, so a reading that wraps past 0 or 360 does not
      // look like a huge swing.
      if (std::string(c.name) == "rotation") d.y = Mathf::DeltaAngle(start.y, c.read(*t).y) / 40.0f;
      peak = std::max(peak, d.y);
      lowest = std::min(lowest, d.y);
    }
    EXPECT_FALSE(p.IsActive());
    ExpectNear(c.read(*t), start, 1e-3f);
    // The peak is only sampled at frame ends and may fall between two of them, hence the wider
    // tolerance.
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    EXPECT_GT(lowest, -1e-3f);
  }
}

TEST_F(TransformTweens, PunchWithElasticitySwingsBothWaysAndCompletesToStart) {
  t->set_localPosition(Vector3(0));
  Tween p = Tweens::DOPunchPosition(t, Vector3(1, 0, 0), 1.0f, 6, 1.0f);
  float lowest = 0.0f;
  // Forty frames reach 0.4 s of the one-second punch, so Complete below acts on a tween still in
  // motion.
  for (int i = 0; i < 40; ++i) {
    StepFrames(1, 0.01);
    lowest = std::min(lowest, t->localPosition().x);
  }
  EXPECT_LT(lowest, -0.5f);
  // Completing mid-way puts it back at the start.
  p.Complete();
  ExpectNear(t->localPosition(), Vector3(0));
}

TEST_F(TransformTweens, ShakesAreRepeatableFromTheSeedAndEndAtTheStart) {
  // Plays one whole shake and returns the position after each frame. Seeding comes before the
  // tween is made so that the random numbers it draws follow from the seed; the 51st frame goes
  // past the end, so one run cannot disturb the next.
  auto run = [this](int seed) {
    Random::InitState(seed);
    t->set_localPosition(Vector3(5, 5, 5));
    Tweens::DOShakePosition(t, 0.5f, Vector3(1, 2, 0), 20, 90.0f);
    std::vector<Vector3> path;
    for (int i = 0; i < 51; ++i) {
      StepFrames(1, 0.01);
      path.push_back(t->localPosition());
    }
    return path;
  };
  const std::vector<Vector3> a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  ExpectNear(a.back(), Vector3(5, 5, 5));
  for (const Vector3& p : a) {
    EXPECT_LE(std::fabs(p.x - 5.0f), 1.0f + 1e-4f);
    EXPECT_LE(std::fabs(p.y - 5.0f), 2.0f + 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);  // no strength on z
  }
  // A shake that never moved would also stay within the limits above, so the path must leave the
  // start noticeably at least once.
  float moved = 0.0f;
  for (const Vector3& p : a) moved = std::max(moved, Vec3::Distance(p, Vector3(5, 5, 5)));
  EXPECT_GT(moved, 0.3f);

  // Rotation and scale shakes end where they began, too.
  t->set_localEulerAngles(Vector3(10, 20, 30));
  const Quaternion rot = t->localRotation();
  Tweens::DOShakeRotation(t, 0.25f);
  Tweens::DOShakeScale(t, 0.25f, 0.5f);
  // Half of the 0.25 s shakes: the rotation has to be away from its start here, or the check after
  // the next frame would prove nothing.
  Frames(1);
  EXPECT_GT(Quat::Angle(t->localRotation(), rot), 0.1f);
  Frames(1);
  ExpectSameRotation(t->localRotation(), rot);
  ExpectNear(t->localScale(), Vector3(1));
}

TEST_F(TransformTweens, JumpHopsAboveTheLineAndLands) {
  t->set_position(Vector3(0, 1, 0));
  Tweens::DOJump(t, Vector3(4, 1, 0), 2.0f, 2, 1.0f);
  Frames(1);
  // Two hops in one second take 0.5 s each, so one frame is a quarter of the first hop. The height
  // above the line is 2 * 4 * 0.25 * 0.75 = 1.5, which puts y at 2.5, while x has covered an
  // eighth of 4.
  ExpectNear(t->position(), Vector3(0.5f, 1 + 2.0f * 4 * 0.25f * 0.75f, 0));
  Frames(1);  // top of the first hop
  ExpectNear(t->position(), Vector3(1, 3, 0));
  Frames(2);  // down between the hops
  ExpectNear(t->position(), Vector3(2, 1, 0));
  Frames(4);
  ExpectNear(t->position(), Vector3(4, 1, 0));
}

TEST_F(TransformTweens, BadTransformsGiveAnEmptyHandle) {
  // The chained setters run on the empty handle as well, so callers need not test it before
  // configuring a tween.
  Tween n = Tweens::DOScale(nullptr, 2.0f, 1.0f).SetEase(Ease::OutBack).SetLoops(2);
  EXPECT_FALSE(n.IsActive());
  EXPECT_TRUE(Logged(LogLevel::Error, "Tweens.DOScale: the transform is null"));
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(TransformTweens, TweensAreFiledUnderTheTransform) {
  Tweens::DOMove(t, Vector3(1, 0, 0), 1.0f);
  Tweens::DOPunchScale(t, Vector3(0.2f), 0.5f);
  Frames(1);
  EXPECT_TRUE(Tweens::IsTweening(t));
  // Complete returns how many tweens it finished, here the move and the punch. The move jumps to
  // its goal, while the punch ends where it began, at scale 1.
  EXPECT_EQ(Tweens::Complete(t), 2);
  ExpectNear(t->position(), Vector3(1, 0, 0));
  ExpectNear(t->localScale(), Vector3(1));
  EXPECT_FALSE(Tweens::IsTweening(t));
}

}  // namespace
