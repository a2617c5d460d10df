/*
 * Checks the trigger and collision notices that objects receive while the simulation steps.
 * NoticeRecorder components write down what arrives, and the tests compare those lists with the
 * expected order. Recorders sit on both sides of a touch, or on a parent and its child, since each
 * has its own view of the event. Notices come out of steps, so a change to a collider shows up
 * only after Steps has run. Transitions gives the enters and exits, while stays are counted apart
 * because their number depends on timing.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace physics_tests {
namespace {

using engine::Rigidbody;
using engine::Vector3;

class NoticesTest : public PhysicsTest {};

TEST_F(NoticesTest, TriggersReportEnterStayAndExitInOrder) {
  auto* gateA = StaticBox("A", {0, 0, 0}, {1, 1, 1});
  gateA->set_isTrigger(true);
  auto* gateB = StaticBox("B", {0, 0, 3}, {1, 1, 1});
  gateB->set_isTrigger(true);
  auto* gateRecorder = gateA->gameObject()->AddComponent<NoticeRecorder>();
  Rigidbody* mover = Ball("Mover", {0, 0, -2}, 0.25f);
  // Without gravity the ball keeps its height and passes straight through both gates.
  mover->set_useGravity(false);
  auto* moverRecorder = mover->gameObject()->AddComponent<NoticeRecorder>();
  mover->set_velocity({0, 0, 5});
  Steps(60);

  EXPECT_EQ(moverRecorder->Transitions(), (std::vector<std::string>{"TriggerEnter A", "TriggerExit A",
                                                                    "TriggerEnter B", "TriggerExit B"}));
  EXPECT_EQ(gateRecorder->Transitions(), (std::vector<std::string>{"TriggerEnter Mover", "TriggerExit Mover"}));
  EXPECT_GT(moverRecorder->Count("TriggerStay"), 2);
  // Stays come only between an enter and its exit.
  const auto& e = gateRecorder->entries;
  // At least three entries are needed for the loop below to find a stay between the enter and the
  // exit.
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e.front().what, "TriggerEnter");
  EXPECT_EQ(e.back().what, "TriggerExit");
  // Skips the first and the last entry, which were checked above; i + 1 < size also avoids
  // unsigned wrap-around.
  for (std::size_t i = 1; i + 1 < e.size(); ++i) EXPECT_EQ(e[i].what, "TriggerStay");
  // Triggers don't push: the mover kept its speed.
  EXPECT_NEAR(mover->velocity().z, 5.0f, 1e-4f);
  EXPECT_EQ(moverRecorder->Count("CollisionEnter"), 0);
}

TEST_F(NoticesTest, LeavingByDisableOrDestroyEndsTheTouch) {
  auto* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
  zone->set_isTrigger(true);
  auto* zoneRecorder = zone->gameObject()->AddComponent<NoticeRecorder>();
  Rigidbody* a = Ball("A", {-1, 0, 0});
  Rigidbody* b = Ball("B", {1, 0, 0});
  a->set_useGravity(false);
  b->set_useGravity(false);
  Steps(3);
  EXPECT_EQ(zoneRecorder->Transitions(), (std::vector<std::string>{"TriggerEnter A", "TriggerEnter B"}));
  // A loses just its collider and B its whole object, so the two ways of leaving can be told apart
  // in one list.
  a->GetComponent<engine::SphereCollider>()->set_enabled(false);
  engine::Object::Destroy(b->gameObject());
  Steps(3);
  // A's collider still exists and is reported; B is gone, so nothing names it.
  EXPECT_EQ(zoneRecorder->Transitions(),
            (std::vector<std::string>{"TriggerEnter A", "TriggerEnter B", "TriggerExit A"}));
  // Switched off and on within one step, a collider keeps touching.
  a->GetComponent<engine::SphereCollider>()->set_enabled(true);
  Steps(2);
  // There is no step between the two calls, so the simulation does not see the zone switched off
  // and must not report a new enter.
  zone->set_enabled(false);
  zone->set_enabled(true);
  // Counted after A has come back in, so that its second enter is not mistaken for one caused by
  // the zone.
  int enters = zoneRecorder->Count("TriggerEnter");
  Steps(2);
  EXPECT_EQ(zoneRecorder->Count("TriggerEnter"), enters);
}

TEST_F(NoticesTest, CollisionsCarryContactsAndRelativeVelocity) {
  auto* ground = Ground();
  auto* groundRecorder = ground->gameObject()->AddComponent<NoticeRecorder>();
  Rigidbody* ball = Ball("Ball", {0, 2, 0});
  auto* ballRecorder = ball->gameObject()->AddComponent<NoticeRecorder>();
  Steps(100);

  ASSERT_EQ(ballRecorder->Count("CollisionEnter"), 1);
  EXPECT_GT(ballRecorder->Count("CollisionStay"), 10);
  // The first entry is the landing, before any stay.
  const NoticeRecorder::Entry& hit = ballRecorder->entries.front();
  EXPECT_EQ(hit.what, "CollisionEnter");
  EXPECT_EQ(hit.other, "Ground");
  EXPECT_GE(hit.contacts, 1);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);  // from the ground toward the ball
  // The value is the other object's velocity minus one's own: with the ground at rest and the ball
  // falling at v, the ball reads +v and the ground -v.
  EXPECT_GT(hit.relativeVelocity.y, 4.0f);  // the ground rushes up at the falling ball
  const NoticeRecorder::Entry& felt = groundRecorder->entries.front();
  EXPECT_EQ(felt.what, "CollisionEnter");
  EXPECT_EQ(felt.other, "Ball");
  EXPECT_NEAR(felt.normal.y, -1.0f, 1e-3f);
  EXPECT_LT(felt.relativeVelocity.y, -4.0f);

  // Taking the ground away ends the touch for the ball.
  ground->set_enabled(false);
  Steps(2);
  EXPECT_EQ(ballRecorder->Transitions(), (std::vector<std::string>{"CollisionEnter Ground", "CollisionExit Ground"}));
  // An exit has no contact points left to carry.
  EXPECT_EQ(ballRecorder->entries.back().contacts, 0);
}

TEST_F(NoticesTest, TheBodysObjectHearsAboutItsChildColliders) {
  Ground();
  // The root has a body but no collider; its shape comes from the child, and both objects must
  // hear of the landing.
  engine::GameObject* root = Object("Root", {0, 2, 0});
  auto* rootRecorder = root->AddComponent<NoticeRecorder>();
  root->AddComponent<Rigidbody>();
  engine::GameObject* foot = engine::GameObject::Create("Foot");
  foot->transform()->SetParent(root->transform(), false);
  foot->transform()->set_localPosition({0, -0.5f, 0});
  foot->AddComponent<engine::BoxCollider>();
  auto* footRecorder = foot->AddComponent<NoticeRecorder>();
  Steps(100);
  EXPECT_EQ(rootRecorder->Count("CollisionEnter"), 1);
  EXPECT_EQ(footRecorder->Count("CollisionEnter"), 1);
  // The foot is centred 0.5 below the root and is 1 high, so its underside is 1 below and the root
  // rests at y 1.
  EXPECT_NEAR(root->transform()->position().y, 1.0f, 0.02f);
}

TEST_F(NoticesTest, TriggersRidingABodyFindStaticColliders) {
  Ground();
  Rigidbody* ball = Ball("Ball", {0, 3, 0});
  engine::GameObject* sensor = engine::GameObject::Create("Sensor");
  sensor->transform()->SetParent(ball->transform(), false);
  auto* zone = sensor->AddComponent<engine::SphereCollider>();
  // Wider than the ball, the sensor meets the ground when the ball's centre is at y 1, while the
  // ball itself lands at 0.5. That is why the trigger notice comes first in the list.
  zone->set_radius(1.0f);
  zone->set_isTrigger(true);
  auto* ballRecorder = ball->gameObject()->AddComponent<NoticeRecorder>();
  auto* sensorRecorder = sensor->AddComponent<NoticeRecorder>();
  // The sensor has no body of its own and finds the one on its parent.
  EXPECT_EQ(zone->attachedRigidbody(), ball);
  Steps(100);
  // The sensor neither holds the ball up nor hides the ball's own landing.
  EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
  EXPECT_EQ(sensorRecorder->Transitions(), (std::vector<std::string>{"TriggerEnter Ground"}));
  EXPECT_EQ(ballRecorder->Transitions(),
            (std::vector<std::string>{"TriggerEnter Ground", "CollisionEnter Ground"}));
  // A kinematic sensor moved off the ground leaves it.
  ball->set_isKinematic(true);
  // At y 5 the sensor's lowest point is at 4, well clear of the ground.
  ball->MovePosition({0, 5, 0});
  Steps(2);
  EXPECT_EQ(sensorRecorder->Transitions(),
            (std::vector<std::string>{"TriggerEnter Ground", "TriggerExit Ground"}));
}

}  // namespace
}  // namespace physics_tests
