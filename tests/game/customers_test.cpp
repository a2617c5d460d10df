// The customer at the counter: the walk and its exact end, the goodbye's
// length, the reaction by stars, the hand-over of an item already held, a
// VIP's speech, a short customer's lift, and the bad inputs (a missing
// bundle, a character without animator or head bone).
#include "game/customers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/anim_types.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_types.h"
#include "engine/core/transform.h"
#include "flow_test_support.h"
#include "game/customer.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;
using State = Customer::State;

// A character with a head and a right hand, without animator unless asked.
const char* kCharacter = R"({"root": {"name": "Baker", "components": [%CAPSULE%],
    "children": [{"name": "Body", "components": [%ANIMATOR%], "children": [
        {"name": "TP Neck"}, {"name": "TP R Hand"}]}]}})";

class CustomersTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::RegisterAnimTypes();
    engine::RegisterPhysicsTypes();
    flow_test::UseFreshDataFolder();
  }
  void WriteCharacter(const std::string& bundle, bool capsule, bool animator) {
    // The template is copied, since both markers are replaced in place. The lengths 9 and 10 are
    // those of %CAPSULE% and %ANIMATOR% with their percent signs. An empty replacement leaves an
    // empty components array, which is still valid JSON.
    std::string text = kCharacter;
    text.replace(text.find("%CAPSULE%"), 9, capsule ? R"({"type": "CapsuleCollider"})" : "");
    text.replace(text.find("%ANIMATOR%"), 10,
                 animator ? R"({"type": "Animator", "fields": {"speed": 1}})" : "");
    flow_test::WriteBundle(bundle, {{"baker.json", flow_test::Bytes(text)}});
  }
  engine::Transform* Locator(const char* name, const Vector3& position) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(position);
    return go->transform();
  }
  // The walking positions differ, so a customer's position tells which locator it was sent to.
  // There is a single idle, so one idle taken out is enough to empty a customer's list.
  Customers* MakeCounter() {
    GameObject* go = GameObject::Create("Customers");
    auto* c = go->AddComponent<Customers>();
    c->customerStartLocator = Locator("start", Vector3(10, 0, 0));
    c->customerDeskLocator = Locator("desk", Vector3(0, 0, 0));
    c->customerResultLocator = Locator("result place", Vector3(0, 0, -1));
    c->customerByeLocator = Locator("bye", Vector3(-10, 0, 0));
    c->resultLocator = Locator("result", Vector3(0, 1, 1));
    c->resultGiftLocator = Locator("gift result", Vector3(0, 1, 1));
    c->customerIdles = {AnimPlayer::Idle{}};
    c->customerIdles[0].stateName = "IdleWave";
    return c;
  }
};

TEST_F(CustomersTest, AWalkEndsExactlyOnItsTargetAndCallsBackOnce) {
  GameObject* go = GameObject::Create("Walker");
  auto* walker = go->AddComponent<Customer>();
  walker->walkingSpeed = 1000.0f;  // one frame overshoots by far
  int arrived = 0;
  walker->WalkTo(Vector3(3, 0, 4), true, [&] { ++arrived; });
  EXPECT_TRUE(walker->isWalking());
  Step(1);
  EXPECT_EQ(go->transform()->position(), Vector3(3, 0, 4));
  EXPECT_TRUE(walker->isIdle());
  // The extra frames show that the callback is not run again once the customer has arrived.
  Step(3);
  EXPECT_EQ(arrived, 1);

  // Within reach the walk ends at once.
  walker->WalkTo(Vector3(3.1f, 0, 4), true, [&] { ++arrived; });
  Step(1);
  EXPECT_EQ(go->transform()->position(), Vector3(3.1f, 0, 4));
  EXPECT_EQ(arrived, 2);
}

TEST_F(CustomersTest, TheGoodbyeLastsItsTimeOverTheSpeedup) {
  for (float speedup : {1.0f, 2.0f}) {
    Customer::SayingByeSpeedup = speedup;
    GameObject* go = GameObject::Create("Leaver");
    auto* c = go->AddComponent<Customer>();
    c->SayBye(Vector3(-5, 0, 0), false, true, nullptr);
    // SayBye has just changed the state, so this is when the goodbye began. Once the customer
    // walks, the same getter gives the time the walk began, and the difference is the goodbye's
    // length: 0.75 s at speedup 1 and 0.375 s at speedup 2.
    const float start = c->GetStateChangeTime();
    ASSERT_TRUE(StepUntil([&] { return c->isWalking(); }, 200));
    EXPECT_NEAR(c->GetStateChangeTime() - start, 0.75f / speedup, 0.05f) << speedup;
    GameObject::DestroyImmediate(go);
  }
  // The speedup is static and outlives the fixture, so it is set back for the tests that follow.
  Customer::SayingByeSpeedup = 2.0f;
}

TEST_F(CustomersTest, AMissingBundleCreatesNobodyAndEverythingAfterIsSkipped) {
  Customers* c = MakeCounter();
  c->Init(0, "nobody", "cake", engine::Color(1, 1, 1, 1), nullptr, engine::Color(1, 1, 1, 1), true, false);
  EXPECT_TRUE(Logged(LogLevel::Error, "Coulnd't load customer bundle: " + flow_test::BundlePath("nobody")));
  EXPECT_EQ(c->GetCustomer(), nullptr);
  // With no customer, Play, ShowCustomerEmotion and SayByeAndGo must do nothing, while Finish
  // reports an error and gives up.
  c->Play(0.0f);
  c->ShowCustomerEmotion(true);
  c->SayByeAndGo(false, true, true, true, true, true);
  c->Finish(GameObject::Create("item"), 3);
  EXPECT_TRUE(Logged(LogLevel::Error, "Cannot finish, no customer. Aborting"));
  // Running on for a second gives anything these calls might have scheduled the time to go off.
  StepSeconds(1.0);
}

TEST_F(CustomersTest, ReactionByStarsAndTheItemAlreadyHeldIsKept) {
  WriteCharacter("baker", true, false);  // no animator
  Customers* c = MakeCounter();
  c->Init(0, "baker", "", engine::Color(1, 1, 1, 1), nullptr, engine::Color(1, 1, 1, 1), false, false);
  ASSERT_NE(c->GetCustomer(), nullptr);
  // A missing animator is reported but does not stop the creation: the customer exists and stands
  // at the start locator.
  EXPECT_TRUE(Logged(LogLevel::Error, "has no animator"));
  EXPECT_FALSE(c->isShortCustomer());
  EXPECT_EQ(c->GetCustomer()->transform()->position(), Vector3(10, 0, 0));

  struct Case {
    int stars;
    State reaction;
  };
  GameObject* item = GameObject::Create("item");
  for (const Case& k : {Case{0, State::Unhappy}, Case{1, State::Neutral}, Case{2, State::Happy}, Case{3, State::Happy}}) {
    // The same object is handed over on each pass, so from the second pass on it is already the
    // held result. Destroying the old result before taking the new one would destroy the item
    // itself.
    c->Finish(item, k.stars);
    // Finish puts the customer back to idle at once, even from the reaction of the previous pass.
    // The new reaction follows between 0.3 and 0.6 s later.
    EXPECT_TRUE(c->GetCustomer()->isIdle());
    StepSeconds(0.3);
    EXPECT_TRUE(c->GetCustomer()->isIdle()) << k.stars;
    StepSeconds(0.3);
    EXPECT_EQ(c->GetCustomer()->GetState(), k.reaction) << k.stars;
  }
  // Handed the item it already holds, the counter keeps it.
  ASSERT_EQ(c->GetResult(), item);
  EXPECT_EQ(item->transform()->parent(), c->resultLocator.get());
  EXPECT_TRUE(c->resultLocator->gameObject()->activeSelf());
  // The idle taken out was the customer's own copy.
  EXPECT_TRUE(c->GetCustomer()->idles.empty());
  // The counter's own list keeps its entry, so taking an idle from one customer does not use it up
  // for the next.
  EXPECT_EQ(c->customerIdles.size(), 1u);

  // A second hand-over cancels the pending reaction.
  c->Finish(item, 0);
  StepSeconds(0.2);
  c->Finish(item, 2);
  // By now 0.6 s have passed since the first hand-over, so its Unhappy reaction would have shown.
  // Only 0.4 s have passed since the second, which restarted the wait, so the customer is still
  // idle.
  StepSeconds(0.4);
  EXPECT_TRUE(c->GetCustomer()->isIdle());
  StepSeconds(0.2);
  EXPECT_EQ(c->GetCustomer()->GetState(), State::Happy);
}

TEST_F(CustomersTest, AShortCustomerWalksInLiftedAndLeavesWithTheItem) {
  WriteCharacter("baker", false, true);
  Customers* c = MakeCounter();
  c->Init(0, "baker", "", engine::Color(1, 1, 1, 1), nullptr, engine::Color(1, 1, 1, 1), false, true);
  Customer* customer = c->GetCustomer();
  ASSERT_NE(customer, nullptr);
  EXPECT_TRUE(c->isShortCustomer());
  // A short customer is raised by 1.6 above the locator. The start, desk and result places all lie
  // at y 0, so y must stay 1.6 through the walk and the move to the result place.
  EXPECT_EQ(customer->transform()->position(), Vector3(10, 1.6f, 0));
  c->Play(0.1f);
  ASSERT_TRUE(StepUntil([&] { return customer->isWalking(); }, 50));
  ASSERT_TRUE(StepUntil([&] { return customer->isIdle(); }, 500));
  EXPECT_EQ(customer->transform()->position(), Vector3(0, 1.6f, 0));

  GameObject* item = GameObject::Create("item");
  c->Finish(item, 2);
  // No frame runs between Finish and this check: the customer is moved to the result place
  // directly, not walked there.
  EXPECT_EQ(customer->transform()->position(), Vector3(0, 1.6f, -1));
  // These references turn false when their object is destroyed, so they can be tested after the
  // counter is disabled, when a raw pointer could not.
  engine::Ref<GameObject> held(item);
  engine::Ref<GameObject> leaving(customer->gameObject());
  c->SayByeAndGo(false, true, true, true, true, true);
  // The counter lets go of the customer as soon as it is sent off, while its object lives on to
  // walk out.
  EXPECT_EQ(c->GetCustomer(), nullptr);
  // The item hangs under a clone of the gift locator, and the clone hangs under the hand bone. The
  // item thus moves with the hand and the counter keeps its own locator.
  ASSERT_NE(item->transform()->parent(), nullptr);
  EXPECT_EQ(item->transform()->parent()->gameObject()->name(), "gift result(Clone)");
  EXPECT_EQ(item->transform()->parent()->parent()->gameObject()->name(), "TP R Hand");
  // Disabling the counter while it walks out takes it away at once.
  StepSeconds(0.5);
  ASSERT_TRUE(leaving);
  c->gameObject()->SetActive(false);
  EXPECT_FALSE(leaving);
  // The item is a descendant of the leaving customer, so it goes with it.
  EXPECT_FALSE(held);
}

}  // namespace
