// The end of a built level, as the end-of-level screen drives it: the steps'
// scores become stars, a polaroid is kept, the gauge moves toward the next
// gift, the coins are stored at once and fly into the counter with their
// amount floating above, and the next level's unlocks come.

#include <filesystem>
#include <fstream>

#include "economy/currency_counter.h"
#include "economy/polaroids_manager.h"
#include "economy/rating_evaluator.h"
#include "economy/rewarder.h"
#include "economy/unlock_ui.h"
#include "economy/unlocks.h"
#include "engine/anim/particle_system.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/text.h"
#include "game/flow_test_support.h"
#include "game/model_item.h"
#include "game/unlock_manager.h"
#include "support/effects/particles_attractor.h"
#include "support/text/text_manager.h"

using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

// SetUp fills the main scene straight away and registers builders that create the env and lvl0
// scenes when those are loaded. Components that need their fields in place before they wake are
// added to an inactive object, filled in, and only then activated.
class LevelEndTest : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    const std::string data = engine::Application::streamingAssetsPath();
    std::filesystem::create_directories(std::filesystem::path(data) / "Resources" / "lockit");
    // The text manager below is activated with the locale name global, so this table has to be on
    // disk before that happens. With 25 for {0}, its one row reads +25.
    std::ofstream(std::filesystem::path(data) / "Resources" / "lockit" / "global.csv")
        << "Key;English\nrewardformatting;+{0}\n";
    // Both indexes are static and outlive a single test, so each run has to set them back.
    UnlockManager::UnlocksIndex = 0;
    Game::Unlocks::UnlocksIndex = 0;
    PlayerPrefs::SetInt("Coin", 100);
    // The scene "main": texts, floating texts, the stores, the payout queue,
    // the coin counter, the polaroids and the gauge.
    auto* texts = engine::GameObject::Create("TextManager");
    texts->SetActive(false);
    texts->AddComponent<Nivo::Txt::TextManager>()->Locales = {"global"};
    texts->SetActive(true);
    engine::GameObject::Create("Floating texts")->AddComponent<engine::FloatingTextManager>()->styles = {
        engine::FloatingTextStyle{}};
    auto* store = engine::GameObject::Create("UnlockManager");
    store->SetActive(false);
    store->AddComponent<UnlockManager>()->allUnlocks = {UnlockManager::UnlockList{
        "Main", {UnlockManager::Unlock{"flower", UnlockManager::UnlockType::UnlockOn2, false, {Currency::Coin, 60}}}}};
    store->SetActive(true);
    rewarder = engine::GameObject::Create("Rewarder")->AddComponent<Rewarder>();
    // No particle system is handed over here: the coin particles belong to the env scene, which is
    // loaded later.
    rewarder->visuals = {RewarderBase::Visual{Currency::Coin, 0, nullptr}};
    auto* counterObject = engine::GameObject::Create("Coin counter");
    counterObject->SetActive(false);
    auto* attractor = counterObject->AddComponent<Nivo::Effects::ParticlesAttractor>();
    attractor->minDist = 0.3f;
    // The curve runs from 0 at time 0 to 40 at time 1, so it gives 20 halfway: the pull starts at
    // nothing and grows.
    attractor->attractionCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 40.0f);
    counter = counterObject->AddComponent<CurrencyCounter>();
    counter->value = engine::GameObject::Create("Coins")->AddComponent<engine::Text>();
    counterObject->SetActive(true);
    engine::GameObject::Create("Polaroids")->AddComponent<PolaroidsManager>();
    bow = std::make_unique<ModelItem>();
    bow->set_name("Bow_Model");
    auto* schedule = engine::GameObject::Create("Unlocks")->AddComponent<Game::Unlocks>();
    // The schedule gets a raw pointer while the fixture owns bow, so bow must stay alive for as
    // long as the schedule reads it. The 3 is the level of the gift, which is why reaching level 1
    // fills a third of the gauge.
    schedule->allUnlocks = {Game::Unlocks::UnlockList{"Main", {Game::Unlocks::Unlock{3, bow.get()}}}};
    gauge = engine::GameObject::Create("Gauge")->AddComponent<Game::UnlockUI>();
    gauge->unlocks = schedule;
    gauge->group = engine::GameObject::Create("Gauge group");
    gauge->progress = engine::GameObject::Create("Gauge fill")->AddComponent<engine::Image>();

    // The environment: the customers with their camera and its coin particles.
    services->scenes["env"] = [this](engine::Scene* s) {
      auto* customersObject = engine::GameObject::CreateIn(s, "Customers");
      // Set only when this builder runs, as is camera below; until env is loaded both are null.
      customers = customersObject->AddComponent<Customers>();
      engine::GameObject::CreateIn(s, "Shop")->AddComponent<Shop>();
      auto* camObject = engine::GameObject::CreateIn(s, "Customers camera");
      camObject->set_tag("MainCamera");
      camObject->transform()->SetParent(customersObject->transform());
      camera = camObject->AddComponent<engine::Camera>();
      auto* sparks = engine::GameObject::CreateIn(s, "Coin particles");
      sparks->SetActive(false);
      sparks->transform()->SetParent(camObject->transform());
      sparks->transform()->set_localPosition(engine::Vector3{0.0f, -1.0f, 4.0f});
      auto* ps = sparks->AddComponent<engine::ParticleSystem>();
      ps->main.playOnAwake = false;
      // With no start speed and no emission shape the coins have no motion of their own, which
      // leaves it to the attractor. World space keeps coins already in the air from being dragged
      // along when the camera moves.
      ps->main.startSpeed = 0.0f;
      ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
      ps->shape.enabled = false;
      sparks->SetActive(true);
    };
    // Level 0: a rated step of each kind, finishing by themselves.
    services->scenes["lvl0"] = [](engine::Scene* s) {
      Steps* steps = flow_test::AddSteps(s, 3);
      const Game::ScoringType kinds[] = {Game::ScoringType::Ressemblance, Game::ScoringType::Art,
                                         Game::ScoringType::Color};
      const int scores[] = {80, 100, 60};
      for (int i = 0; i < 3; ++i) {
        // The cast is unchecked and relies on AddSteps creating PlaceholderStep objects. Kinds and
        // scores pair up by index: Ressemblance 80, Art 100, Color 60, a mean of 80.
        auto* step = static_cast<Game::PlaceholderStep*>(steps->steps[static_cast<std::size_t>(i)].get());
        step->scoringType = kinds[i];
        step->score = scores[i];
        step->completeAfter = 0.5f;
      }
    };
  }

  Rewarder* rewarder = nullptr;
  CurrencyCounter* counter = nullptr;
  Game::UnlockUI* gauge = nullptr;
  std::unique_ptr<ModelItem> bow;
  // These two point into a scene that is loaded and unloaded on its own, so they are Refs, which
  // turn false once their object is destroyed. The raw pointers above go to objects SetUp creates
  // itself.
  engine::Ref<Customers> customers;
  engine::Ref<engine::Camera> camera;
};

// The order matters: rating and polaroid use level 0 while it is still the loaded level, the store
// is checked before another frame runs, and the counter and gauge are checked after the animations
// have had their frames.
TEST_F(LevelEndTest, TheEndOfLevelZeroRatesKeepsAPolaroidPaysFillsTheGaugeAndUnlocks) {
  MakeManager({flow_test::Entry("lvl0"), flow_test::Entry("lvl1")});
  manager->rewarder = rewarder;
  ASSERT_TRUE(BuildDone());
  ASSERT_TRUE(manager->isPlaying());
  ASSERT_TRUE(StepUntil([&] { return manager->isInEndOfGame(); }, 600));
  const int level = manager->GetLoadedLevel();
  ASSERT_EQ(level, 0);

  // The rating.
  float ressemblance, art, colour;
  // The three floats are outputs of Evaluate and need no starting value; the test goes on with the
  // star count alone.
  const int stars = Game::RatingEvaluator::Evaluate(manager->GetSteps(), ressemblance, art, colour);
  EXPECT_EQ(stars, 3);

  // The polaroid, rendered by the customers' camera.
  engine::RenderTexture picture(64, 64, 16);
  picture.Create();
  // The target is set for this one render and cleared again, so that later frames don't draw over
  // the picture and the camera keeps no pointer to a local variable.
  camera->set_targetTexture(&picture);
  camera->Render();
  camera->set_targetTexture(nullptr);
  ASSERT_TRUE(PolaroidsManager::inst->SavePolaroid(&picture, level, stars));
  EXPECT_TRUE(std::filesystem::exists(
      std::filesystem::path(engine::Application::persistentDataPath()) / "pol_0.jpg"));

  // The gauge moves toward the gift of level 3.
  float gaugeTime = 0;
  ASSERT_TRUE(gauge->HasUnlockLeft(level + 1));
  // A null result means no gift has been reached: level 1 of 3 only moves the gauge to 33%.
  // Animate also reports through gaugeTime how long the fill takes.
  EXPECT_EQ(gauge->Animate(level + 1, gaugeTime), nullptr);
  EXPECT_FLOAT_EQ(gaugeTime, 1.25f);

  // The claim: the customer shows up again, the reward is handed over, the
  // level counter moves on.
  customers->gameObject()->SetActive(true);
  Reward reward(Currency::Coin, 25);
  // The camera and the coin particles sit below the customers object, so that object has to be
  // active before the payout starts.
  rewarder->Give(&reward);
  manager->MoveToNextLevel();
  PlayerPrefs::Reload();  // what a fresh launch would see now
  // 100 + 25, read back before a single frame has been stepped since Give, so the credit can't
  // depend on the coins landing. The flower unlocks in the same move, and its 60 coins are not
  // taken from the total.
  EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 125);
  EXPECT_EQ(PlayerPrefs::GetInt("lev"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("flower"), UnlockManager::itemUnlockedSaveValue);
  // The stars were written under this key by SavePolaroid, not by the move to the next level.
  EXPECT_EQ(PlayerPrefs::GetInt("nst_0"), 3);

  // The coins fly in: the amount floats, then the counter climbs to 125.
  EXPECT_EQ(counter->value->text(), "100");
  // Both flags latch inside the polled condition, because the floating text and the particles can
  // be gone again by the time the rewarder is no longer busy.
  bool sawAmount = false, sawParticles = false;
  ASSERT_TRUE(StepUntil(
      [&] {
        auto* texts = engine::FloatingTextManager::inst();
        sawAmount = sawAmount || (texts && texts->activeCount() > 0);
        sawParticles = sawParticles || CurrencyCounter::isAnyCurrencyAnimating();
        return !rewarder->isBusy();
      },
      900));
  EXPECT_TRUE(sawAmount);
  EXPECT_TRUE(sawParticles);
  EXPECT_EQ(counter->value->text(), "125");
  // Slightly longer than the 1.25 seconds Animate reported, so the fill has reached its end value
  // of 1/3.
  StepSeconds(1.3);
  EXPECT_NEAR(gauge->progress->fillAmount(), 1.0f / 3.0f, 1e-5f);

  for (const char* line : {"Rating: 3 stars", "Polaroid saved: pol_0.jpg with 3 stars", "Unlock gauge: 0% -> 33% toward bow",
                           "Reward: Coin x25 credited, stored Coin 125", "Unlocked: flower (automatic)"})
    EXPECT_TRUE(Logged(LogLevel::Info, line)) << line;
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

}  // namespace
