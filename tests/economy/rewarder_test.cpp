// The payout queue: rewards credited to the store when they are handed over,
// shown one at a time with particles that land in the counter, and never
// stalled or lost when the counter or the particles are missing.

#include <string>
#include <vector>

#include "economy/currency_counter.h"
#include "economy/rewarder.h"
#include "economy_test.h"
#include "engine/anim/particle_system.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "support/effects/particles_attractor.h"

using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

// Sets up a main camera, a coin particle system and a Rewarder that knows only that one visual. No
// counter exists until a test calls Counter, so the missing counter case is simply a test that
// doesn't call it.
class RewarderTest : public economy_test::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    auto* camObject = engine::GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    camera = camObject->AddComponent<engine::Camera>();
    auto* coinsObject = engine::GameObject::Create("Coin particles");
    coinsObject->SetActive(false);
    coins = coinsObject->AddComponent<engine::ParticleSystem>();
    // The system must stay quiet until a reward is paid, since a test checks that no particle
    // exists during the pause.
    coins->main.playOnAwake = false;
    // With no speed of their own and no shape to spread them, the coins start at the emitter's
    // position and move only when the attractor pulls them.
    coins->main.startSpeed = 0.0f;
    coins->main.startLifetime = 3.0f;
    coins->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    coins->shape.enabled = false;
    coinsObject->transform()->set_position(engine::Vector3{0.0f, -2.0f, 5.0f});
    coinsObject->SetActive(true);
    auto* rewarderObject = engine::GameObject::Create("Rewarder");
    rewarder = rewarderObject->AddComponent<Rewarder>();
    // Coin is the only currency with particles. A RewardedVideo reward therefore has no visual at
    // all.
    rewarder->visuals = {RewarderBase::Visual{Currency::Coin, 0, coins}};
  }

  // Puts the stored amount in place first, then builds the counter while inactive, so it wakes
  // with its text, camera and saved flag set. It overwrites whatever "Coin" held before, so a call
  // in the middle of a test must pass the amount already stored.
  CurrencyCounter* Counter(int stored, bool saved = true) {
    PlayerPrefs::SetInt("Coin", stored);
    auto* go = engine::GameObject::Create("Coin counter");
    go->SetActive(false);
    auto* attractor = go->AddComponent<Nivo::Effects::ParticlesAttractor>();
    attractor->minDist = 0.3f;
    attractor->attractionCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 40.0f);
    auto* counter = go->AddComponent<CurrencyCounter>();
    counter->value = engine::GameObject::Create("Value")->AddComponent<engine::Text>();
    counter->particlesCam = camera;
    counter->saved = saved;
    go->SetActive(true);
    // Records the amount of each landing, which tells coins that arrive one by one from an amount
    // paid in one go.
    counter->OnAddCurrency.Add([this](int n) { landed.push_back(n); }, counter);
    return counter;
  }
  // Reads the amount from the displayed text, not from the store, because the two differ while
  // coins are in flight. The text has to start with a number or stoi throws.
  static int Shown(CurrencyCounter* counter) { return std::stoi(counter->value->text()); }

  engine::Camera* camera = nullptr;
  engine::ParticleSystem* coins = nullptr;
  Rewarder* rewarder = nullptr;
  std::vector<int> landed;
};

TEST_F(RewarderTest, ARewardIsStoredAtOnceAndItsParticlesCountItIntoTheCounter) {
  CurrencyCounter* counter = Counter(100);
  Reward reward(Currency::Coin, 25);
  rewarder->Give(&reward);
  // On disk before anything is shown: a kill from here on keeps the coins.
  EXPECT_EQ(OnDisk("Coin"), 125);
  EXPECT_TRUE(Logged(LogLevel::Info, "Reward: Coin x25 credited, stored Coin 125"));
  EXPECT_TRUE(rewarder->isBusy());
  StepSeconds(0.9);  // the pause before the particles, in real time
  // The store already holds 125, but the counter still shows 100: the 25 coins on their way are
  // held back from the display until they land.
  EXPECT_EQ(Shown(counter), 100);
  EXPECT_EQ(coins->particleCount(), 0);
  ASSERT_TRUE(StepUntil([&] { return !rewarder->isBusy(); }, 600));
  EXPECT_EQ(Shown(counter), 125);
  // Each of the 25 particles is worth one coin, so there are 25 landings of 1 rather than a single
  // landing of 25.
  EXPECT_EQ(landed, std::vector<int>(25, 1));
  EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 125);
  // Everything held back has been released, so the display and the store agree again.
  EXPECT_EQ(CurrencyCounter::GetHeldBack(Currency::Coin), 0);
}

TEST_F(RewarderTest, TwoRewardsOfOneFrameArePaidOneAfterTheOther) {
  CurrencyCounter* counter = Counter(0);
  Reward first(Currency::Coin, 10), second(Currency::Coin, 4), empty(Currency::Coin, 0);
  rewarder->Give(&first);
  rewarder->Give(&empty);  // skipped: nothing stored, nothing shown
  rewarder->Give(&second);
  // Both rewards are on disk before a single frame has run: 10 + 0 + 4 = 14. Only the showing is
  // queued, not the crediting.
  EXPECT_EQ(OnDisk("Coin"), 14);
  std::vector<int> shownWhenBurstStarts;
  for (int frame = 0; frame < 900 && rewarder->isBusy(); ++frame) {
    // A change of maxParticles during a frame is the sign that a new burst was set up. Frame 0 is
    // always recorded, so the list begins with the amount shown before any burst.
    const int before = coins->main.maxParticles;
    Step();
    if (coins->main.maxParticles != before || (frame == 0)) shownWhenBurstStarts.push_back(Shown(counter));
  }
  EXPECT_FALSE(rewarder->isBusy());
  // The second burst (4 particles) starts only once the first ten have landed.
  ASSERT_GE(shownWhenBurstStarts.size(), 2u);
  EXPECT_EQ(shownWhenBurstStarts.back(), 10);
  EXPECT_EQ(landed, std::vector<int>(14, 1));
  EXPECT_EQ(Shown(counter), 14);
}

TEST_F(RewarderTest, WithoutCounterOrParticlesTheRewardIsPaidAtOnceAndTheQueueGoesOn) {
  Reward first(Currency::Coin, 30), second(Currency::RewardedVideo, 2);
  // No counter exists yet, so the payout has nowhere to fly to. It must log that and move on, or
  // the second reward would never get its turn.
  rewarder->Give(&first);
  rewarder->Give(&second);
  ASSERT_TRUE(StepUntil([&] { return !rewarder->isBusy(); }, 300));
  EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't find currency counter for: Coin"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't find currency counter for: RewardedVideo"));
  EXPECT_EQ(OnDisk("Coin"), 30);
  EXPECT_EQ(OnDisk("RewardedVideo"), 2);
  // A counter enabled later shows all of it.
  CurrencyCounter* counter = Counter(30);
  // Nothing is held back for the missing counter any more, so the new one shows the full 30 as
  // soon as it wakes.
  EXPECT_EQ(Shown(counter), 30);
  // Inactive particles: the whole amount at once, without the pause.
  coins->gameObject()->SetActive(false);
  Reward third(Currency::Coin, 5);
  rewarder->Give(&third);
  // Two frames are far shorter than the pause before a burst, so reaching 35 here proves that the
  // pause was skipped.
  Step(2);
  EXPECT_EQ(Shown(counter), 35);
  // One landing worth 5, not five landings of 1, because no particles carried it. The first 30
  // coins left no entry, as there was no counter to raise the event.
  EXPECT_EQ(landed, std::vector<int>{5});
}

TEST_F(RewarderTest, ACounterDisabledMidFlightLosesNothingAndTheQueueDoesNotStall) {
  CurrencyCounter* counter = Counter(50);
  Reward reward(Currency::Coin, 20), next(Currency::Coin, 3);
  rewarder->Give(&reward);
  rewarder->Give(&next);
  // Stops at the first landing, with most of the 20 coins still in the air, so that turning the
  // counter off really interrupts a burst.
  ASSERT_TRUE(StepUntil([&] { return !landed.empty(); }, 300));
  counter->gameObject()->SetActive(false);
  // Of the 23 coins credited, the 20 of the running reward are settled the moment the counter goes
  // off.
  EXPECT_EQ(CurrencyCounter::GetHeldBack(Currency::Coin), 3);  // only the next reward waits
  ASSERT_TRUE(StepUntil([&] { return !rewarder->isBusy(); }, 300));
  EXPECT_EQ(OnDisk("Coin"), 73);
  EXPECT_EQ(CurrencyCounter::GetHeldBack(Currency::Coin), 0);
  counter->gameObject()->SetActive(true);
  // 50 + 20 + 3 = 73: the coins cut off in flight and the reward paid while the counter was off
  // are both shown once it wakes again.
  EXPECT_EQ(Shown(counter), 73);
}

TEST_F(RewarderTest, ASecondRewarderReplacesTheFirst) {
  Rewarder* old = rewarder;
  auto* newer = engine::GameObject::Create("Rewarder 2")->AddComponent<Rewarder>();
  EXPECT_TRUE(Logged(LogLevel::Error, "Multiple Rewarder in the scene!"));
  // The newcomer wins: the earlier Rewarder is destroyed and inst moves to the new one, so the
  // rewarder pointer of the fixture is stale from here on.
  EXPECT_TRUE(old->destroyed());
  EXPECT_EQ(Rewarder::inst.get(), newer);
}

TEST_F(RewarderTest, ASimplePayoutIsStoredAndFlushedAtOnce) {
  CurrencyCounter* counter = Counter(7);
  Reward reward(Currency::Coin, 8), negative(Currency::Coin, -5);
  rewarder->SimpleGive(&reward, engine::Vector3{0.0f});
  rewarder->SimpleGive(&negative, engine::Vector3{0.0f});
  // No frame has been stepped, so the simple payout reaches both the display and the disk within
  // the call. The negative reward changes nothing: 7 + 8 = 15.
  EXPECT_EQ(Shown(counter), 15);
  EXPECT_EQ(OnDisk("Coin"), 15);
}

}  // namespace

namespace {

TEST_F(RewarderTest, AnUnsavedCounterTurnedOffMidFlightKeepsItsCoinsInMemory) {
  PlayerPrefs::SetInt("Coin", 500);
  // Saved first so that the disk holds a known 500, which any stray write by the unsaved counter
  // would alter.
  PlayerPrefs::Save();
  CurrencyCounter* counter = Counter(500, false);
  Reward reward(Currency::Coin, 12);
  rewarder->Give(&reward);  // not credited: the counter's amount never reaches the store
  ASSERT_TRUE(StepUntil([&] { return !landed.empty(); }, 300));
  counter->gameObject()->SetActive(false);  // the rest lands at once, in memory
  ASSERT_TRUE(StepUntil([&] { return !rewarder->isBusy(); }, 300));
  // The unsaved counter counts from 0, not from the stored 500, so 12 is the whole reward: the
  // coins that had landed plus those settled when it was turned off.
  EXPECT_EQ(counter->GetValue(false), 12);
  EXPECT_EQ(OnDisk("Coin"), 500);
}

}  // namespace
