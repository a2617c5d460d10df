// Objects that show, hide or destroy others: by another object's state, at
// random, by the pointer, after a delay on game or real time.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "support/pause/pause.h"
#include "support/switches/activate_based_on_other.h"
#include "support/switches/activate_randomly_on_enable.h"
#include "support/switches/destroy_in.h"
#include "support/switches/disable_on_start.h"
#include "support/switches/enable_in.h"
#include "support/switches/enable_in_claim_reward.h"
#include "support/switches/haptic_event.h"
#include "support/switches/mouse_enable.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Checks components that show, hide or destroy objects, or raise an event, by stepping time and
// looking at the result between steps. Fields are usually set while the owner is inactive, since
// several of these components act the moment they are enabled and must see the configured values
// by then. The pause state is shared by the whole process, so it is reset on both sides of each
// test. Objects that may be destroyed are watched through a Ref, which turns false once they are
// gone.
class SwitchesTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Pause::ResetForTests();
  }
  void TearDown() override {
    Pause::ResetForTests();
    TestWorld::TearDown();
  }
  // A component added with its fields set before it wakes.
  template <class T, class F>
  T* AddConfigured(GameObject* go, F&& configure) {
    // An object that comes in inactive is left inactive, so its component does not wake until the
    // caller activates the object.
    const bool active = go->activeSelf();
    go->SetActive(false);
    T* c = go->AddComponent<T>();
    configure(c);
    go->SetActive(active);
    return c;
  }
};

TEST_F(SwitchesTest, ActivateBasedOnOther) {
  for (bool negate : {false, true}) {
    GameObject* other = GameObject::Create("other");
    GameObject* shown = GameObject::Create("shown");
    AddConfigured<Nivo::Entities::ActivateBasedOnOther>(GameObject::Create("switch"), [&](auto* c) {
      c->other = other;
      c->toActivate = shown;
      c->negate = negate;
    });
    // In both modes the target is hidden on enable, and the other object's state is applied at the
    // next step. With negate set, an active "other" keeps it hidden and an inactive one shows it.
    EXPECT_FALSE(shown->activeSelf()) << "hidden when enabled";
    Step();
    EXPECT_EQ(shown->activeSelf(), !negate);
    other->SetActive(false);
    Step();
    EXPECT_EQ(shown->activeSelf(), negate);
  }
}

TEST_F(SwitchesTest, ActivateRandomlyCanPickAMissingEntry) {
  // Find a seed whose first draw over three entries is the missing middle one.
  int seed = 0;
  for (;; ++seed) {
    engine::Random::InitState(seed);
    // Range leaves out its upper bound, so the draw is 0, 1 or 2, and 1 is the index of the null
    // entry.
    if (engine::Random::Range(0, 3) == 1) break;
  }
  GameObject* a = GameObject::Create("a");
  GameObject* c = GameObject::Create("c");
  // The search used up a draw, so the seed is set again. The component then repeats the same first
  // draw, provided nothing else draws before it.
  engine::Random::InitState(seed);
  AddConfigured<ActivateRandomlyOnEnable>(GameObject::Create("random"),
                                          [&](auto* r) { r->toEnable = {a, nullptr, c}; });
  // When the null entry is picked, nothing is shown, but the other entries are still hidden.
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(c->activeSelf());

  engine::Random::InitState(seed + 1000);
  // Looks ahead at the draw the component will make, then rewinds the generator by seeding it
  // again.
  const int k = engine::Random::Range(0, 3);
  engine::Random::InitState(seed + 1000);
  GameObject* x = GameObject::Create("x");
  GameObject* y = GameObject::Create("y");
  GameObject* z = GameObject::Create("z");
  AddConfigured<ActivateRandomlyOnEnable>(GameObject::Create("random2"), [&](auto* r) { r->toEnable = {x, y, z}; });
  EXPECT_EQ(x->activeSelf(), k == 0);
  EXPECT_EQ(y->activeSelf(), k == 1);
  EXPECT_EQ(z->activeSelf(), k == 2);
}

TEST_F(SwitchesTest, MouseEnableFollowsThePointer) {
  GameObject* down = GameObject::Create("down");
  GameObject* up = GameObject::Create("up");
  AddConfigured<MouseEnable>(GameObject::Create("mouse"), [&](auto* m) {
    m->enableWhenClick = down;
    m->enbaleWhenNoClick = up;
  });
  Step();
  EXPECT_FALSE(down->activeSelf());
  EXPECT_TRUE(up->activeSelf());
  // The button counts as held until the matching release is injected, and the objects are checked
  // after a step.
  engine::Input::InjectMouseDown(0, engine::Vector2(10, 10));
  Step();
  EXPECT_TRUE(down->activeSelf());
  EXPECT_FALSE(up->activeSelf());
  engine::Input::InjectMouseUp(0, engine::Vector2(10, 10));
  Step();
  EXPECT_FALSE(down->activeSelf());
  EXPECT_TRUE(up->activeSelf());
}

TEST_F(SwitchesTest, DisableOnStart) {
  GameObject* go = GameObject::Create("go");
  go->AddComponent<DisableOnStart>();
  // Waking and enabling leave the object active; it is switched off only when the first step runs
  // Start.
  EXPECT_TRUE(go->activeSelf());
  Step();
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(SwitchesTest, EnableInOnGameAndRealTime) {
  GameObject* scaledTarget = GameObject::Create("scaled");
  GameObject* realTarget = GameObject::Create("real");
  // Both timers keep the default delay, which must be over 0.5 s and at most 1.1 s for these steps
  // to hold. After the pause game time stands at 0.5 s and real time at 1.5 s; the last 0.6 s
  // bring game time to 1.1 s.
  AddConfigured<EnableIn>(GameObject::Create("a"), [&](auto* e) { e->toEnable = scaledTarget; });
  AddConfigured<EnableIn>(GameObject::Create("b"), [&](auto* e) {
    e->toEnable = realTarget;
    e->unscaledTime = true;
  });
  EXPECT_FALSE(scaledTarget->activeSelf());
  EXPECT_FALSE(realTarget->activeSelf());
  StepSeconds(0.5);
  Pause::DoPause(true);
  StepSeconds(1.0);
  EXPECT_FALSE(scaledTarget->activeSelf()) << "game time stands still while paused";
  EXPECT_TRUE(realTarget->activeSelf());
  Pause::DoPause(false);
  StepSeconds(0.6);
  EXPECT_TRUE(scaledTarget->activeSelf());
}

TEST_F(SwitchesTest, EnableInDisabledLeavesTheObjectHidden) {
  GameObject* target = GameObject::Create("target");
  EnableIn* e = AddConfigured<EnableIn>(GameObject::Create("a"), [&](auto* c) { c->toEnable = target; });
  StepSeconds(0.5);
  // Switched off before the delay has run out. The 2 s that follow would be more than enough to
  // show the target if the timer kept counting.
  e->set_enabled(false);
  StepSeconds(2.0);
  EXPECT_FALSE(target->activeSelf());
}

TEST_F(SwitchesTest, ClaimRewardDelayIsReadAtEveryEnable) {
  GameObject* target = GameObject::Create("target");
  EnableInClaimReward* e =
      AddConfigured<EnableInClaimReward>(GameObject::Create("claim"), [&](auto* c) { c->toEnable = target; });
  EXPECT_EQ(e->delay, 3.0f);
  StepSeconds(3.2);
  EXPECT_TRUE(target->activeSelf());
  EnableInClaimReward::Delay = 1.0f;
  // The new static value is picked up only on enable, so the component is switched off and on.
  // That also hides the target again and restarts the wait, now 1 s.
  e->set_enabled(false);
  e->set_enabled(true);
  EXPECT_FALSE(target->activeSelf());
  StepSeconds(1.2);
  EXPECT_TRUE(target->activeSelf());
  // The static outlives this test, so the value that other tests expect is put back.
  EnableInClaimReward::Delay = 3.0f;
}

TEST_F(SwitchesTest, DestroyInShrinksThenDestroys) {
  GameObject* go = GameObject::Create("shrinking");
  go->transform()->set_localScale(Vector3(2.0f));
  engine::Ref<GameObject> ref = go;
  AddConfigured<DestroyIn>(go, [](auto* d) {
    d->delay = 2.0f;
    d->scaleToZero = true;
  });
  StepSeconds(0.45);
  // At 0.45 s of 2 s the shrinking has not begun, so the scale is still exact.
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2.0f);
  StepSeconds(0.55);  // 1 s in
  // 2 × 0.75 × 0.75 = 1.125 halfway through; the tolerance allows for time moving in whole frames.
  EXPECT_NEAR(go->transform()->localScale().x, 2.0f * 0.75f * 0.75f, 0.02f);
  StepSeconds(0.95);
  // 1.95 s have passed, just short of the delay; the next 0.1 s cross it.
  EXPECT_TRUE(ref);
  StepSeconds(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(SwitchesTest, DestroyInDelaySetAfterAddingTakesEffect) {
  GameObject* go = GameObject::Create("shell");
  engine::Ref<GameObject> ref = go;
  // The component has already woken when this value arrives, so the delay must be read later than
  // that for 3 s to count.
  go->AddComponent<DestroyIn>()->delay = 3.0f;  // as the cannon does
  StepSeconds(2.0);
  EXPECT_TRUE(ref);
  StepSeconds(1.1);
  EXPECT_FALSE(ref);
}

TEST_F(SwitchesTest, DestroyInDisabledDestroysAtTheEndOfTheFrame) {
  GameObject* go = GameObject::Create("go");
  engine::Ref<GameObject> ref = go;
  DestroyIn* d = go->AddComponent<DestroyIn>();
  Step();
  d->set_enabled(false);
  // The object is marked at once, but goes away only with the next step, so it can still be read
  // here.
  EXPECT_TRUE(go->beingDestroyed());
  Step();
  EXPECT_FALSE(ref);
}

TEST_F(SwitchesTest, HapticEventOnShowOrHide) {
  std::vector<bool> raised;
  // The handler holds a reference to the local vector while the event is static, so it has to be
  // cleared before the test returns.
  HapticEvent::OnHapticEvent.Add([&](bool strong) { raised.push_back(strong); });
  GameObject* onShow = GameObject::Create("show");
  AddConfigured<HapticEvent>(onShow, [](auto* h) { h->strong = true; });
  EXPECT_EQ(raised, std::vector<bool>{true});
  onShow->SetActive(false);
  EXPECT_EQ(raised, std::vector<bool>{true});

  GameObject* onHide = GameObject::Create("hide");
  // With onEnable off, showing raises nothing and hiding raises the event. The value recorded is
  // false, as strong was left at its default.
  AddConfigured<HapticEvent>(onHide, [](auto* h) { h->onEnable = false; });
  EXPECT_EQ(raised, std::vector<bool>{true});
  onHide->SetActive(false);
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
  HapticEvent::OnHapticEvent.Clear();
}

}  // namespace
