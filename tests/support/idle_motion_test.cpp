// Idle motions: the flattened sine, the sine family's clocks and update
// phases, the constant motions and the pose record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/tweens.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "support/motion/artificial_gravity.h"
#include "support/motion/bounce_on_enable.h"
#include "support/motion/local_transform.h"
#include "support/motion/move.h"
#include "support/motion/random_animator_time.h"
#include "support/motion/reparent.h"
#include "support/motion/rotate.h"
#include "support/motion/rotate_randomly_on_enable.h"
#include "support/motion/rotator.h"
#include "support/motion/sin_move.h"
#include "support/motion/sin_rotate.h"
#include "support/motion/sin_scale.h"
#include "support/pause/pause.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Time;
using engine::Vector3;

// Steps a simulated world and compares the pose each motion component leaves with one worked out
// here by hand. The usual path is to build an inactive object, set the component's fields,
// activate it, step frames and read the transform back. The tests share global state: the pause,
// the engine clock and the seeded random generator. The fixture therefore resets the pause around
// each test, and tests that predict exact draws seed the generator first. FlatSin is checked on
// its own, then serves as the reference for the sine components.
constexpr float kPi = 3.14159265358979f;

// The tolerance applies to each axis on its own, not to the distance, so a failure names the axis
// that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class IdleMotionTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Pause::ResetForTests();
  }
  void TearDown() override {
    // SinScaleOnGameOrRealTime and MoveDrawsItsSpeedAndStepsWithPhysics end while still paused, so
    // the pause is cleared here before the next test can inherit it.
    Pause::ResetForTests();
    TestWorld::TearDown();
  }
  template <class T, class F>
  T* AddConfigured(GameObject* go, F&& configure) {
    // The object must be inactive before the component is added. Its enable step then runs at
    // SetActive(true), after configure has filled the fields; on an active object it would see the
    // defaults instead.
    go->SetActive(false);
    T* c = go->AddComponent<T>();
    configure(c);
    go->SetActive(true);
    return c;
  }
};

// Writes a position in Update, to show which phase wins.
class Mover : public engine::Behaviour {
  ENGINE_COMPONENT(Mover)

 public:
  // The single value fills all three axes. It lies far from any pose expected of the components
  // under test, so a component that wrote too early in the frame would leave 100 behind.
  void Update() override { transform()->set_localPosition(Vector3(100.0f)); }
};

TEST(FlatSin, Values) {
  EXPECT_NEAR(SinMove::FlatSin(kPi / 2, 2), 1.0f, 1e-6f);
  // With sin(pi/6) = 0.5 and b = 2, the expected value agrees with sin x * sqrt((1 + b^2) / (1 +
  // b^2 * sin^2 x)): 5 / (1 + 4 * 0.25) = 2.5.
  EXPECT_NEAR(SinMove::FlatSin(kPi / 6, 2), 0.5f * std::sqrt(2.5f), 1e-5f);
  EXPECT_NEAR(SinMove::FlatSin(kPi / 6, 2), 0.7906f, 1e-4f);
  // With b = 0 there is no flattening, and the result has to equal the plain sine, negative
  // arguments included.
  for (float x : {0.0f, 0.3f, 1.0f, 2.0f, -1.2f}) EXPECT_FLOAT_EQ(SinMove::FlatSin(x, 0), std::sin(x));
  // The sweep from -7 to 7 covers more than one full period on either side of zero. The small
  // margins in the two checks only absorb float rounding.
  for (int b : {1, 2, 5})
    for (float x = -7.0f; x <= 7.0f; x += 0.01f) {
      const float v = SinMove::FlatSin(x, b);
      ASSERT_LE(std::fabs(v), 1.0f + 1e-6f) << "b " << b << " x " << x;
      ASSERT_GE(std::fabs(v), std::fabs(std::sin(x)) - 1e-6f) << "flatter, never smaller";
    }
}

TEST_F(IdleMotionTest, SinMoveFollowsTheFormulaAfterAllUpdates) {
  GameObject* go = GameObject::Create("floating");
  go->transform()->set_localPosition(Vector3(1, 2, 3));
  SinMove* s = AddConfigured<SinMove>(go, [](SinMove* m) {
    m->amount = Vector3(1, 2, 0);
    m->speed = Vector3(2, 1, 0);
    m->offset = Vector3(0.5f, 0, 0);
    m->factorOffset = Vector3(0, 1, 0);
    m->valueOffset = Vector3(0, 0, 1);
  });
  // Mover overwrites the position in every Update. The formula can only hold afterwards if SinMove
  // writes later in the frame and works from its stored start, not from the current position.
  go->AddComponent<Mover>();
  Step(20);
  const float t = Time::time();
  // Per axis this is start + amount * (factorOffset + FlatSin(speed * t + offset, 2)) +
  // valueOffset. On z the amount is 0, so only the start 3 and the value offset 1 remain.
  const Vector3 expected(1 + 1 * SinMove::FlatSin(2 * t + 0.5f, 2), 2 + 2 * (1 + SinMove::FlatSin(t, 2)), 3 + 1);
  ExpectNear(go->transform()->localPosition(), expected);
  EXPECT_EQ(s->startPos, Vector3(1, 2, 3));
}

TEST_F(IdleMotionTest, SinMoveKeepsItsStartAndTimeAcrossEnables) {
  GameObject* go = GameObject::Create("floating");
  engine::Random::InitState(1);
  SinMove* s = AddConfigured<SinMove>(go, [](SinMove* m) {
    m->amount = Vector3(1, 0, 0);
    m->speed = Vector3(1, 0, 0);
    m->randomStartTime = true;
  });
  // The offset is drawn when the component is first enabled. Drawing it again on a later enable
  // would make the motion jump to another point of the wave.
  const float offset = s->timeOffset;
  EXPECT_GE(offset, 0.0f);
  EXPECT_LE(offset, 1000.0f);
  Step(10);
  s->set_enabled(false);
  // Moved while disabled, to show that enabling again does not take 50 as the new start. No frame
  // is stepped afterwards, so the position checked below is the one written by the enable itself.
  go->transform()->set_localPosition(Vector3(50, 0, 0));
  s->set_enabled(true);
  EXPECT_EQ(s->timeOffset, offset);
  EXPECT_EQ(s->startPos, Vector3(0.0f));
  EXPECT_LT(std::fabs(go->transform()->localPosition().x), 1.0001f);
}

TEST_F(IdleMotionTest, SinMoveRotatedAndAddedToTheCurrentPosition) {
  GameObject* go = GameObject::Create("rotated");
  go->transform()->set_localRotation(engine::Quat::Euler(0, 90, 0));
  AddConfigured<SinMove>(go, [](SinMove* m) {
    // The speed is left alone, so the sine term is 0 at this point and the factor is 1 + 0, which
    // gives a move of exactly one unit along x before the rotation.
    m->factorOffset = Vector3(1, 0, 0);  // a constant wave of amount
    m->amount = Vector3(1, 0, 0);
    m->rotateMove = true;
  });
  ExpectNear(go->transform()->localPosition(), Vector3(0, 0, -1));  // +x turned by 90 degrees about y

  GameObject* drifting = GameObject::Create("drifting");
  AddConfigured<SinMove>(drifting, [](SinMove* m) {
    m->valueOffset = Vector3(0, 1, 0);
    // Each evaluation adds to where the object already is instead of to the stored start, so the
    // offset of 1 accumulates: one on enable and three from the frames make 4.
    m->addToCurrentPosition = true;
  });
  Step(3);
  ExpectNear(drifting->transform()->localPosition(), Vector3(0, 4, 0));  // enable + 3 frames
}

TEST_F(IdleMotionTest, SinRotateRunsOnPhysicsStepsWithItsOwnClock) {
  GameObject* go = GameObject::Create("swing");
  go->transform()->set_localRotation(engine::Quat::Euler(0, 30, 0));
  SinRotate* r = AddConfigured<SinRotate>(go, [](SinRotate* s) {
    s->amount = Vector3(10, 0, 20);
    s->speed = Vector3(1, 0, 2);
    s->offset = Vector3(0, 0, 0.25f);
  });
  EXPECT_EQ(r->t, 0.0f);
  Step(30);
  EXPECT_GT(r->t, 0.0f);
  // The pose is the one evaluated before the last step's advance.
  const float p = r->t - Time::fixedDeltaTime();
  // The swing is multiplied on the right of the first rotation, so it turns about the object's own
  // axes. The z angle passes through a sine before FlatSin, while x goes in directly.
  const engine::Quaternion expected =
      engine::Quat::Euler(0, 30, 0) *
      engine::Quat::Euler(10 * SinMove::FlatSin(p, 1), 0, 20 * SinMove::FlatSin(std::sin(2 * p + 0.25f), 1));
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1 instead of comparing the components.
  EXPECT_NEAR(std::fabs(glm::dot(go->transform()->localRotation(), expected)), 1.0f, 1e-5f);

  // No physics step while paused: the clock stands.
  const float before = r->t;
  Pause::DoPause(true);
  Step(30);
  EXPECT_EQ(r->t, before);
  Pause::DoPause(false);

  // Enabled again, it starts over from the rotation it first had.
  r->set_enabled(false);
  go->transform()->set_localRotation(engine::Quat::Euler(0, 80, 0));
  r->set_enabled(true);
  EXPECT_EQ(r->t, 0.0f);
  // At t = 0 the x angle is 10 * FlatSin(0, 1) = 0 and drops out, while the z offset of 0.25 still
  // tilts the object. The 80 degrees set while disabled must not show.
  const engine::Quaternion atZero =
      engine::Quat::Euler(0, 30, 0) * engine::Quat::Euler(0, 0, 20 * SinMove::FlatSin(std::sin(0.25f), 1));
  EXPECT_NEAR(std::fabs(glm::dot(go->transform()->localRotation(), atZero)), 1.0f, 1e-5f);
}

TEST_F(IdleMotionTest, SinScaleOnGameOrRealTime) {
  auto make = [&](bool ignorePause) {
    return AddConfigured<SinScale>(GameObject::Create("pulse"), [&](SinScale* s) {
      s->amount = Vector3(0.1f);
      s->speed = Vector3(3.0f);
      s->ignorePause = ignorePause;
    });
  };
  // Both pulses share amount and speed and differ only in their clock, so the pause alone can
  // separate them.
  SinScale* game = make(false);
  SinScale* real = make(true);
  ExpectNear(game->transform()->localScale(), Vector3(1.0f));  // t = 0 when enabled
  Step(10);
  Pause::DoPause(true);
  const Vector3 frozen = game->transform()->localScale();
  const Vector3 realBefore = real->transform()->localScale();
  Step(7);
  EXPECT_EQ(game->transform()->localScale(), frozen);
  EXPECT_NE(real->transform()->localScale(), realBefore);
  // The real-time pulse counts from its own startTime, not from application start, which is why it
  // also begins at a scale of 1.
  const float t = Time::realtimeSinceStartup() - real->startTime;
  ExpectNear(real->transform()->localScale(), Vector3(0.1f * SinMove::FlatSin(3 * t, 1) + 1.0f));
}

TEST_F(IdleMotionTest, ConstantRotations) {
  GameObject* spin = GameObject::Create("spin");
  spin->transform()->set_rotation(engine::Quat::Euler(0, 10, 0));
  AddConfigured<Rotate>(spin, [](Rotate* r) { r->speed = Vector3(0, 90, 0); });
  GameObject* turn = GameObject::Create("turn");
  turn->transform()->set_rotation(engine::Quat::Euler(90, 0, 0));  // its own up is not the world's
  AddConfigured<Rotator>(turn, [](Rotator* r) { r->rotationSpeed = 45.0f; });
  // Four frames of 0.25 s make one second, so the angles grow by exactly the speeds: 10 + 90 = 100
  // degrees for the first object and 45 for the second.
  StepFrames(4, 0.25);
  EXPECT_NEAR(spin->transform()->eulerAngles().y, 100.0f, 1e-3f);
  // Multiplying on the right turns about the object's own up axis. A turn about the world's up
  // would stand on the left and give another result, because the object is tipped by 90 degrees.
  const engine::Quaternion expected = engine::Quat::Euler(90, 0, 0) * engine::Quat::AngleAxis(45.0f, engine::Vec3::up);
  EXPECT_NEAR(std::fabs(glm::dot(turn->transform()->rotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(IdleMotionTest, RandomRotationDrawsXYZ) {
  engine::Random::InitState(99);
  // Declarators in one declaration are initialised from left to right, so x, y and z hold the
  // first, second and third draw. As arguments of one call their order would be unspecified.
  const float x = engine::Random::value(), y = engine::Random::value(), z = engine::Random::value();
  engine::Random::InitState(99);
  GameObject* go = GameObject::Create("tumble");
  go->AddComponent<RotateRandomlyOnEnable>();
  const engine::Quaternion expected = engine::Quat::Euler(360 * x, 360 * y, 360 * z);
  EXPECT_NEAR(std::fabs(glm::dot(go->transform()->rotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(IdleMotionTest, MoveDrawsItsSpeedAndStepsWithPhysics) {
  GameObject* go = GameObject::Create("belt");
  Move* m = AddConfigured<Move>(go, [](Move* mv) {
    mv->minSpeed = 2.0f;
    mv->maxSpeed = 3.0f;
    mv->axis = Vector3(1, 0, 0);
  });
  Step();
  EXPECT_GE(m->speed, 2.0f);
  EXPECT_LE(m->speed, 3.0f);
  const float x = go->transform()->position().x;
  StepSeconds(1.0);
  // The margin of 5% leaves room for a physics step that falls just inside or just outside the
  // measured second.
  EXPECT_NEAR(go->transform()->position().x - x, m->speed * 1.0f, m->speed * 0.05f);
  Pause::DoPause(true);
  const float stopped = go->transform()->position().x;
  Step(20);
  EXPECT_EQ(go->transform()->position().x, stopped);
}

TEST_F(IdleMotionTest, ArtificialGravityPushesAwakeDynamicBodies) {
  float x = 0.0f;
  auto make = [&](const char* name) {
    GameObject* go = GameObject::Create(name);
    // x is captured by reference and grows with each call, which places the three bodies at 0, 100
    // and 200.
    go->transform()->set_position(Vector3(x, 0, 0));  // apart, so that they never touch
    x += 100.0f;
    auto* body = go->AddComponent<engine::Rigidbody>();
    // World gravity is off so that the component's force is the only thing that can change the
    // velocity.
    body->set_useGravity(false);
    go->AddComponent<ArtificialGravity>()->gravity = Vector3(0, 0, -5);
    return body;
  };
  engine::Rigidbody* free = make("free");
  engine::Rigidbody* kinematic = make("kinematic");
  kinematic->set_isKinematic(true);
  engine::Rigidbody* sleeping = make("sleeping");
  Step();
  // The baseline is taken after the first step, so any speed gained during that step does not
  // count towards the -5.
  const Vector3 freeStart = free->velocity();
  sleeping->Sleep();
  StepSeconds(1.0);
  // A force of -5 on a body of mass 1: about -5 units per second after one second.
  EXPECT_NEAR(free->velocity().z - freeStart.z, -5.0f, 0.5f);
  EXPECT_EQ(kinematic->velocity(), Vector3(0.0f));
  // Pushing must not wake the body: a woken one would have picked up speed during the second.
  EXPECT_EQ(sleeping->velocity(), Vector3(0.0f));
  // Without a body it does nothing.
  GameObject::Create("alone")->AddComponent<ArtificialGravity>();
  Step(5);
}

TEST_F(IdleMotionTest, BounceOnEnablePunchesAndCompletes) {
  GameObject* go = GameObject::Create("button");
  BounceOnEnable* b = go->AddComponent<BounceOnEnable>();
  Step(3);
  EXPECT_NE(go->transform()->localScale(), Vector3(1.0f));
  EXPECT_TRUE(engine::Tweens::IsTweening(go->transform()));
  // Deactivating halfway has to finish the bounce, not just stop it. A scale left between values
  // would become the resting scale of the next bounce.
  go->SetActive(false);
  EXPECT_FALSE(engine::Tweens::IsTweening(go->transform()));
  ExpectNear(go->transform()->localScale(), Vector3(1.0f), 1e-5f);
  b->delay = 0.5f;
  go->SetActive(true);
  Step(10);
  ExpectNear(go->transform()->localScale(), Vector3(1.0f), 1e-5f);  // still waiting
  StepSeconds(1.0);
  ExpectNear(go->transform()->localScale(), Vector3(1.0f), 1e-5f);  // done, back where it was
}

TEST_F(IdleMotionTest, RandomAnimatorTimeAdvancesTheAnimator) {
  engine::Random::InitState(5);
  const float r = engine::Random::Range(0.0f, 1.0f);
  engine::Random::InitState(5);
  GameObject* go = GameObject::Create("fan");
  go->SetActive(false);
  auto* animator = go->AddComponent<engine::Animator>();
  animator->AddState("Spin", 2.0f);
  go->AddComponent<RandomAnimatorTime>();
  go->SetActive(true);
  // The draw is in seconds and the state lasts 2 s, so the normalized time is half the draw: 0.5
  // would give 0.25.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, r / 2.0f, 1e-6f);
  // There is nothing to compare here; the component only has to cope with an object that has no
  // animator.
  GameObject::Create("no animator")->AddComponent<RandomAnimatorTime>();
}

TEST_F(IdleMotionTest, ReparentGluesAfterAllUpdates) {
  GameObject* target = GameObject::Create("hand");
  target->transform()->set_position(Vector3(1, 0, 0));
  target->transform()->set_rotation(engine::Quat::Euler(0, 90, 0));
  GameObject* held = GameObject::Create("cup");
  AddConfigured<Reparent>(held, [&](Reparent* r) {
    r->target = target->transform();
    r->offset = Vector3(0, 0, 1);
    r->rotationOffset = Vector3(0, 0, 90);
  });
  held->AddComponent<Mover>();
  Step();
  // The offset is applied in the target's frame: (0, 0, 1) turned by 90 degrees about y becomes
  // (1, 0, 0), and added to the target's (1, 0, 0) it gives (2, 0, 0). Mover's 100 has been
  // overwritten by then.
  ExpectNear(held->transform()->position(), Vector3(2, 0, 0));
  const engine::Quaternion expected = engine::Quat::Euler(0, 90, 0) * engine::Quat::Euler(0, 0, 90);
  EXPECT_NEAR(std::fabs(glm::dot(held->transform()->rotation(), expected)), 1.0f, 1e-5f);
  engine::Object::DestroyImmediate(target);
  Step();  // a missing target leaves it where the frame put it
  EXPECT_EQ(held->transform()->localPosition(), Vector3(100.0f));
}

TEST_F(IdleMotionTest, LocalTransformLerpsEulerAnglesPerComponent) {
  GameObject* go = GameObject::Create("lid");
  // Fields not set here rely on their defaults, position 0 and scale 1, which the midpoints below
  // confirm: (0 + 2) / 2 = 1 and (1 + 3) / 2 = 2.
  LocalTransform a;
  a.localRotation = Vector3(0, 350, 0);
  LocalTransform b;
  b.localPosition = Vector3(2, 0, 0);
  b.localRotation = Vector3(0, 10, 0);
  b.localScale = Vector3(3.0f);
  LocalTransform::Lerp(go->transform(), a, b, 0.5f);
  ExpectNear(go->transform()->localPosition(), Vector3(1, 0, 0));
  // The angles are blended as plain numbers, (350 + 10) / 2 = 180. Blending the rotations
  // themselves would pass through 0.
  EXPECT_NEAR(go->transform()->localEulerAngles().y, 180.0f, 1e-3f);  // not the short way through 0
  ExpectNear(go->transform()->localScale(), Vector3(2.0f));
  b.ApplyTo(go->transform());
  ExpectNear(go->transform()->localPosition(), Vector3(2, 0, 0));
  EXPECT_NEAR(go->transform()->localEulerAngles().y, 10.0f, 1e-3f);
  ExpectNear(go->transform()->localScale(), Vector3(3.0f));
}

}  // namespace
