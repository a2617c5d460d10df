/*
 * Runs the simulation through bodies that fall, rest, get pushed, pass through layers and are
 * copied, and checks where they end up. Tests build a scene with the PhysicsTest helpers, advance
 * it with Steps, and read position and velocity back. One frame holds one 0.02 s physics step, so
 * 50 steps are one second and expected values can be worked out from that. Landing checks allow a
 * tolerance and plenty of steps to settle, while checks on frozen, paused or floating bodies ask
 * for exact equality.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "physics_fixture.h"

namespace physics_tests {
namespace {

using engine::ForceMode;
using engine::Physics;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, BodiesFallAndComeToRestOnABox) {
  Ground();
  // restY is the height of the centre above a ground top at y = 0: the ball's radius, half the
  // crate's side and half the upright capsule's height.
  struct Case {
    const char* name;
    float restY;
  } cases[] = {{"Ball", 0.5f}, {"Crate", 0.5f}, {"Pill", 1.0f}};
  std::vector<Rigidbody*> bodies;
  float x = -6.0f;
  for (const Case& c : cases) {
    engine::GameObject* go = Object(c.name, {x, 3.0f, 0.0f});
    // The bodies land at x = -6, 0 and 6, clear of one another and inside the ground's -10 to 10.
    x += 6.0f;
    if (std::string(c.name) == "Ball")
      go->AddComponent<engine::SphereCollider>();
    else if (std::string(c.name) == "Crate")
      go->AddComponent<engine::BoxCollider>();
    else
      go->AddComponent<engine::CapsuleCollider>();
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  Steps(10);
  // After 0.2 s of free fall the speed is about 1.96, and nothing has landed yet.
  for (Rigidbody* b : bodies) EXPECT_LT(b->velocity().y, -1.0f) << b->gameObject()->name();
  Steps(200);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(bodies[i]->position().y, cases[i].restY, 0.02f);
    EXPECT_LT(glm::length(bodies[i]->velocity()), 0.05f);
    EXPECT_TRUE(bodies[i]->IsSleeping());
  }
  // The ground follows its transform and wakes what rests on it.
  engine::GameObject::Find("Ground")->transform()->Translate(Vector3(0, -1, 0));
  Steps(100);
  // The ground's top has moved to y = -1, so the ball rests at -1 + 0.5.
  EXPECT_NEAR(bodies[0]->position().y, -0.5f, 0.02f);
  // Switched off, it lets them fall, asleep or not.
  Steps(150);
  // The body must be asleep before the ground is switched off, or the next check would not show
  // that a sleeping body is woken.
  ASSERT_TRUE(bodies[0]->IsSleeping());
  engine::GameObject::Find("Ground")->GetComponent<engine::BoxCollider>()->set_enabled(false);
  Steps(20);
  // 0.4 s of free fall from -0.5 covers about 0.8, well past the limit of -0.7.
  EXPECT_LT(bodies[0]->position().y, -0.7f);
}

// Frames keep running in both cases but must contain no physics step, whether the time scale or
// the fixed step is zero.
TEST_F(RigidbodyTest, NothingMovesWhilePaused) {
  Ground();
  Rigidbody* ball = Ball("Ball", {0, 3, 0});
  ball->set_velocity({1, 0, 0});
  struct Pause {
    const char* name;
    float timeScale, fixedStep;
  } pauses[] = {{"time scale 0", 0.0f, 0.02f}, {"fixed step 0", 1.0f, 0.0f}};
  for (const Pause& p : pauses) {
    SCOPED_TRACE(p.name);
    engine::Time::set_timeScale(p.timeScale);
    engine::Time::set_fixedDeltaTime(p.fixedStep);
    Vector3 before = ball->position();
    ball->AddForce({0, 500, 0});
    Steps(30);
    EXPECT_EQ(ball->position(), before);
    EXPECT_EQ(world().physicsStepsLastFrame(), 0);
    // The clock has to run again before the next steps. The ball's x velocity of 1 is enough to
    // move it then, so the last check does not depend on what became of the force added during the
    // pause.
    engine::Time::set_timeScale(1.0f);
    engine::Time::set_fixedDeltaTime(0.02f);
    Steps(5);
    EXPECT_NE(ball->position(), before);
  }
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheirNamesSay) {
  struct Case {
    ForceMode mode;
    // For Force this is 4 / 2 * 0.02 = 0.04 and for Impulse 4 / 2 = 2. Acceleration and
    // VelocityChange leave the mass out.
    float expected;  // x velocity after one 0.02 s step of (4, 0, 0) on 2 kg
  } cases[] = {
      {ForceMode::Force, 4.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 4.0f * 0.02f},
      {ForceMode::Impulse, 4.0f / 2.0f},
      {ForceMode::VelocityChange, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* body = Ball("Ball", {0, 0, 0});
    body->set_mass(2.0f);
    body->set_useGravity(false);
    body->AddForce({4, 0, 0}, c.mode);
    Steps(1);
    // The expected values hold for exactly one step, so any other count ends the test here.
    ASSERT_EQ(world().physicsStepsLastFrame(), 1);
    EXPECT_NEAR(body->velocity().x, c.expected, 1e-5f);
    // Velocity is updated before position, so the first step already moves the body by the new
    // velocity: 0.04 * 0.02 = 0.0008 for Force. With the opposite order that row would still be at
    // 0.
    EXPECT_NEAR(body->position().x, c.expected * 0.02f, 1e-5f);
    // Continuous forces last one step only.
    Steps(1);
    EXPECT_NEAR(body->velocity().x, c.expected, 1e-5f);
    // The next ball is created at the same spot and would overlap this one.
    engine::Object::DestroyImmediate(body->gameObject());
  }
  // Torque as a velocity change spins the body; constraints freeze axes.
  Rigidbody* body = Ball("Spinner", {0, 0, 0});
  body->set_useGravity(false);
  body->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  // Read before any step: a velocity change takes effect at once.
  EXPECT_NEAR(body->angularVelocity().y, 2.0f, 1e-5f);
  body->set_constraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX);
  // Clears the earlier spin, so any rotation found below would come from the torque under the
  // freeze.
  body->set_angularVelocity({0, 0, 0});
  body->AddTorque({0, 5, 0}, ForceMode::Impulse);
  body->AddForce({3, 3, 0}, ForceMode::VelocityChange);
  Steps(5);
  EXPECT_EQ(body->angularVelocity(), Vector3(0.0f));
  EXPECT_EQ(body->position().x, 0.0f);
  // y is not frozen: 3 * 0.1 s moves the body about 0.3.
  EXPECT_GT(body->position().y, 0.2f);
  // The explosion pushes away from its centre, fading with distance.
  body->set_constraints(RigidbodyConstraints::None);
  body->set_velocity({0, 0, 0});
  body->AddExplosionForce(10.0f, body->position() + Vector3(-1, 0, 0), 4.0f, 0.0f, ForceMode::VelocityChange);
  // The centre is 1 away and the radius is 4, so 1 - 1 / 4 = 0.75 of the strength arrives.
  EXPECT_NEAR(body->velocity().x, 10.0f * 0.75f, 1e-4f);
  body->set_velocity({0, 0, 0});
  // At distance 5 the body is outside the radius of 4 and gets no push.
  body->AddExplosionForce(10.0f, body->position() + Vector3(-5, 0, 0), 4.0f);
  EXPECT_EQ(body->velocity(), Vector3(0.0f));
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformsAndPush) {
  Ground();
  Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
  engine::GameObject* pusherObject = Object("Pusher", {-3, 0.5f, 0});
  pusherObject->AddComponent<engine::BoxCollider>();
  Rigidbody* pusher = pusherObject->AddComponent<Rigidbody>();
  pusher->set_isKinematic(true);
  Steps(20);
  EXPECT_EQ(pusher->position(), Vector3(-3, 0.5f, 0));  // no gravity for a kinematic body
  for (int i = 1; i <= 60; ++i) {
    // A new target before every step carries the pusher from x = -3 to 0 in steps of 0.05, which
    // is 2.5 per second. Its face meets the ball at i = 40.
    pusher->MovePosition({-3.0f + 0.05f * i, 0.5f, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher->position().x, 0.0f, 1e-5f);
  // The face ends at x = 0.5 and the ball's radius is 0.5, so its centre should be near 1 or
  // beyond; 0.9 leaves some slack.
  EXPECT_GT(ball->position().x, 0.9f);  // shoved ahead of the pusher's face
  // A teleport through the transform moves a dynamic body at once.
  ball->set_velocity({0, 0, 0});
  ball->transform()->set_position({5, 2, 5});
  Steps(1);
  EXPECT_NEAR(ball->position().x, 5.0f, 1e-4f);
  EXPECT_LT(ball->position().y, 2.0f);
}

TEST_F(RigidbodyTest, IgnoredLayerPairsPassThroughEachOther) {
  engine::BoxCollider* ground = Ground();
  ground->gameObject()->set_layer(8);
  Rigidbody* ghost = Ball("Ghost", {-2, 1, 0});
  ghost->gameObject()->set_layer(9);
  Rigidbody* solid = Ball("Solid", {2, 1, 0});
  Physics::IgnoreLayerCollision(8, 9);
  // The pair was given as 8, 9 and is asked for as 9, 8: the order of the layers does not matter.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  Steps(60);
  EXPECT_LT(ghost->position().y, -1.0f);
  EXPECT_NEAR(solid->position().y, 0.5f, 0.02f);
  // Switched back on, and the layer changed at run time.
  Physics::IgnoreLayerCollision(8, 9, false);
  ghost->transform()->set_position({-2, 1, 0});
  ghost->set_velocity({0, 0, 0});
  // Solid is resting on the ground at this point; its new layer takes that support away.
  solid->gameObject()->set_layer(9);
  Physics::IgnoreLayerCollision(9, 8, true);
  Steps(60);
  EXPECT_LT(ghost->position().y, -1.0f);
  EXPECT_LT(solid->position().y, -1.0f);
  // A layer number out of range is reported in the log.
  Physics::IgnoreLayerCollision(40, 1);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "IgnoreLayerCollision: layers 40 and 1"));
}

TEST_F(RigidbodyTest, ChildCollidersMakeOneBody) {
  Ground();
  engine::GameObject* root = Object("Dumbbell", {0, 3, 0});
  // The body is added before its colliders exist, so spheres parented under it later must still
  // join it.
  Rigidbody* body = root->AddComponent<Rigidbody>();
  for (float x : {-1.0f, 1.0f}) {
    engine::GameObject* end = engine::GameObject::Create("End");
    end->transform()->SetParent(root->transform(), false);
    end->transform()->set_localPosition({x, 0, 0});
    end->AddComponent<engine::SphereCollider>();
  }
  Steps(150);
  EXPECT_NEAR(body->position().y, 0.5f, 0.02f);
  // Two equal spheres at x = -1 and 1 balance around the root.
  EXPECT_NEAR(body->centerOfMass().x, 0.0f, 1e-5f);
  auto* end = root->transform()->GetChild(0)->GetComponent<engine::SphereCollider>();
  EXPECT_EQ(end->attachedRigidbody(), body);
  engine::RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(-1, 5, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider.get(), end);
  EXPECT_EQ(hit.rigidbody.get(), body);
  // The collider is the child that was struck, but the transform is that of the object holding the
  // body.
  EXPECT_EQ(hit.transform.get(), root->transform());
  // Without the body the spheres become static where they are.
  engine::Object::DestroyImmediate(body);
  EXPECT_EQ(end->attachedRigidbody(), nullptr);
  ASSERT_TRUE(Physics::Raycast(Vector3(-1, 5, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider.get(), end);
  EXPECT_EQ(hit.rigidbody.get(), nullptr);
}

TEST_F(RigidbodyTest, CopiesAndNewWorldsStartTheirOwnSimulation) {
  Ground();
  Rigidbody* original = Ball("Ball", {0, 3, 0});
  original->set_mass(3.0f);
  Steps(5);
  engine::GameObject* copyObject = engine::Instantiate(original->gameObject(), Vector3(4, 3, 0), engine::Quat::Identity());
  Rigidbody* copy = copyObject->GetComponent<Rigidbody>();
  ASSERT_NE(copy->physicsState(), nullptr);
  // The copy takes over the mass but gets a simulation state of its own, and it starts at rest
  // although the original was already falling.
  EXPECT_NE(copy->physicsState(), original->physicsState());
  EXPECT_EQ(copy->mass(), 3.0f);
  EXPECT_EQ(copy->velocity(), Vector3(0.0f));
  engine::Object::Destroy(original->gameObject());
  Steps(150);
  EXPECT_NEAR(copy->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(copy->position().x, 4.0f, 1e-3f);

  // A fresh World starts with fresh physics settings and no colliders.
  Physics::set_gravity({0, -1, 0});
  Physics::IgnoreLayerCollision(3, 4);
  engine::World::Reset();
  // After the reset the test sets the simulated clock and an active scene again before it builds
  // objects and steps. Bodies from before the reset are not touched from here on.
  engine::Time::UseSimulatedClock(0.02);
  engine::World::Get().SetActiveScene(engine::World::Get().CreateScene("Again"));
  EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0)));
  Ground();
  Rigidbody* again = Ball("Again", {0, 2, 0});
  Steps(100);
  EXPECT_NEAR(again->position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, GravityAndDrag) {
  Rigidbody* free = Ball("Free", {0, 0, 0});
  Rigidbody* dragged = Ball("Dragged", {5, 0, 0});
  dragged->set_drag(1.0f);
  Rigidbody* floating = Ball("Floating", {10, 0, 0});
  floating->set_useGravity(false);
  Steps(50);  // one second
  EXPECT_NEAR(free->velocity().y, -9.81f, 1e-3f);
  // With drag 1 the speed after one second is about 9.81 * (1 - 1 / e), or 6.2, which is below the
  // limit of 6.87.
  EXPECT_GT(dragged->velocity().y, -9.81f * 0.7f);
  EXPECT_EQ(floating->position(), Vector3(10, 0, 0));
  Physics::set_gravity({0, 0, 2});
  Steps(50);
  // One second under the new gravity adds 2 along z.
  EXPECT_NEAR(free->velocity().z, 2.0f, 1e-3f);
  EXPECT_EQ(floating->velocity(), Vector3(0.0f));
  floating->set_mass(-1.0f);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Rigidbody on 'Floating': mass -1"));
  // The negative mass is refused and the previous value stays.
  EXPECT_EQ(floating->mass(), 1.0f);
}

}  // namespace
}  // namespace physics_tests
