// The end-of-level screen on a built level: the outcome of a finished level
// (stars, VIP bonus, claim x1 or after a video, replay), skipping its waits
// with a tap, claiming exactly once, and closing it halfway.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "economy/end_of_game_screen.h"
#include "economy/gift_distribution.h"
#include "economy/polaroids_manager.h"
#include "economy/rewarder.h"
#include "economy/unlock_ui.h"
#include "economy/unlocks.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "game/ad_handler.h"
#include "game/flow_test_support.h"
#include "game/scripted_ads.h"
#include "game/model_item.h"
#include "game/unlock_manager.h"
#include "support/text/text_manager.h"

using engine::LogLevel;
using engine::PlayerPrefs;
using Game::EndOfGameScreen;

namespace {

// How a test row ends the offer: None expects no offer at all, Once taps the x1 button, and the
// Video values tap the x3 button and then answer the ad request with success, with an empty
// failure text (refused) or with a message (failed).
enum class Claim { None, Once, VideoWatched, VideoRefused, VideoFailed };

// Plays a scripted level and opens the screen on its result. SetUp prepares the texts, the
// managers and an inactive screen; a test then adds a gauge if it wants one, calls PlayToTheEnd,
// which builds the level with the wanted scores and opens the screen, waits for the offer and
// taps. Results are read back from the preferences, the raised events, the requests kept by the
// ads object and the screen's own parts.
class EndOfGameScreenTest : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    const std::string data = engine::Application::streamingAssetsPath();
    std::filesystem::create_directories(std::filesystem::path(data) / "Resources" / "lockit");
    // Written before the text manager is switched on. {0} takes the level number plus one in the
    // titles, so level 0 reads "Level 1 complete".
    std::ofstream(std::filesystem::path(data) / "Resources" / "lockit" / "global.csv")
        << "Key;English\nrewardformatting;+{0}\nlevelcompleteformatting;Level {0} complete\n"
           "levelfailedformatting;Level {0} failed\n";
    auto* texts = engine::GameObject::Create("TextManager");
    texts->SetActive(false);
    texts->AddComponent<Nivo::Txt::TextManager>()->Locales = {"global"};
    texts->SetActive(true);
    PlayerPrefs::SetInt("Coin", 100);
    engine::GameObject::Create("Rewarder")->AddComponent<Rewarder>();
    engine::GameObject::Create("Polaroids")->AddComponent<PolaroidsManager>();
    ads = engine::GameObject::Create("Ads")->AddComponent<ScriptedAds>();
    // Level 0 rates one step of each kind; `scores` decides the stars.
    services->scenes["lvl0"] = [this](engine::Scene* s) {
      // Runs when level 0 is built and reads `scores` only then, so PlayToTheEnd can still set
      // them after SetUp.
      Steps* steps = flow_test::AddSteps(s, 3);
      const Game::ScoringType kinds[] = {Game::ScoringType::Ressemblance, Game::ScoringType::Art,
                                         Game::ScoringType::Color};
      for (int i = 0; i < 3; ++i) {
        auto* step = static_cast<Game::PlaceholderStep*>(steps->steps[static_cast<std::size_t>(i)].get());
        step->scoringType = kinds[i];
        step->score = scores[i];
        step->completeAfter = 0.1f;
      }
    };
    levelCompleted = GameManager::OnLevelComplete.Add([this](int) { ++completed; });
    levelFailed = GameManager::OnLevelFailed.Add([this](int) { ++failed; });
    starRaised = EndOfGameScreen::OnStar.Add([this](int) { ++starEvents; });
    BuildScreen();
  }
  void TearDown() override {
    // These events and DirectGift are static and outlive the fixture. The listeners hold its
    // address, so one left in place would let a later test write into a destroyed object.
    GameManager::OnLevelComplete.Remove(levelCompleted);
    GameManager::OnLevelFailed.Remove(levelFailed);
    EndOfGameScreen::OnStar.Remove(starRaised);
    EndOfGameScreen::DirectGift = false;
    FlowTest::TearDown();
  }

  // The screen as the scene "main" holds it, inactive, on a canvas of its own.
  void BuildScreen() {
    auto* canvas = engine::GameObject::Create("End Canvas");
    canvas->AddComponent<engine::Canvas>();
    raycaster = canvas->AddComponent<engine::GraphicRaycaster>();
    auto child = [canvas](const std::string& name, engine::GameObject* parent = nullptr) {
      auto* go = engine::GameObject::Create(name);
      go->transform()->SetParent((parent ? parent : canvas)->transform(), false);
      return go;
    };
    auto* root = child("End Screen");
    // Inactive until PlayToTheEnd: switching the object on starts the results sequence, which
    // needs the parts below already set.
    root->SetActive(false);
    screen = root->AddComponent<EndOfGameScreen>();
    screen->levelComplete = child("Title", root)->AddComponent<engine::Text>();
    Game::RatingWidget** bars[] = {&bar[0], &bar[1], &bar[2]};
    for (int i = 0; i < 3; ++i) {
      auto* widget = child("Bar " + std::to_string(i), root)->AddComponent<Game::RatingWidget>();
      widget->filler = child("Fill", widget->gameObject())->AddComponent<engine::Image>();
      *bars[i] = widget;
    }
    screen->ressemblance = bar[0];
    screen->art = bar[1];
    screen->color = bar[2];
    for (int i = 0; i < 3; ++i) screen->stars.emplace_back(child("Star " + std::to_string(i), root));
    screen->showPolaroidDelay = 1.0f;
    auto* group = child("Reward", root);
    screen->rewardAmountGroup = group;
    screen->rewardAmount = child("Amount", group)->AddComponent<engine::Text>();
    // The x1 button sits in the reward group and the x3 button directly under the screen, so
    // hiding the group hides the first but not the second.
    screen->claim = child("Claim", group)->AddComponent<engine::Button>();
    screen->claimRV = child("Claim x3", root)->AddComponent<engine::Button>();
    screen->vip = child("VIP", root);
    screen->vipRewardText = child("VIP amount", screen->vip.get())->AddComponent<engine::Text>();
    screen->continueButton = child("Continue", root)->AddComponent<engine::Button>();
    screen->retryCannotCollect = child("Retry", root);
    screen->polaroid = child("Polaroid", root);
    screen->polaroidImage = child("Picture", screen->polaroid.get())->AddComponent<engine::RawImage>();
    // The screen detaches the camera from its parent while it is in use; a parent of its own makes
    // the return to it testable.
    cameraHolder = engine::GameObject::Create("Camera holder");
    auto* camObject = engine::GameObject::Create("Polaroid camera");
    camObject->transform()->SetParent(cameraHolder->transform(), false);
    screen->polaroidCamera = camObject->AddComponent<engine::Camera>();
    screen->polaroidCamera->set_enabled(false);
    screen->polaroidRenderTextureWidth = 32;
    screen->polaroidRenderTextureHeight = 32;
    screen->oneStarReward = Reward(Currency::Coin, 10);
    screen->twoStarsReward = Reward(Currency::Coin, 20);
    screen->threeStarsReward = Reward(Currency::Coin, 40);
  }

  // The unlock gauge toward a gift at level `giftLevel`, with its popup.
  void AddGauge(int giftLevel) {
    // The fixture owns the gift and the schedule is given a plain pointer to it, so it must live
    // until the test ends.
    bow = std::make_unique<ModelItem>();
    bow->set_name("Bow_Model");
    auto* schedule = engine::GameObject::Create("Unlocks")->AddComponent<Game::Unlocks>();
    schedule->allUnlocks = {Game::Unlocks::UnlockList{"Main", {Game::Unlocks::Unlock{giftLevel, bow.get()}}}};
    UnlockManager::UnlocksIndex = 0;
    Game::Unlocks::UnlocksIndex = 0;
    auto* gauge = engine::GameObject::Create("Gauge")->AddComponent<Game::UnlockUI>();
    gauge->unlocks = schedule;
    gauge->group = engine::GameObject::Create("Gauge group");
    gauge->progress = engine::GameObject::Create("Gauge fill")->AddComponent<engine::Image>();
    screen->unlockUI = gauge;
    auto* popupObject = engine::GameObject::Create("Gift popup");
    popup = popupObject->AddComponent<GiftDistribution>();
    popupObject->SetActive(false);
    screen->giftDistributionPopup = popup;
  }

  // Plays level 0 (a replay from the album when `replay`) to its end and
  // opens the screen, as the screens' manager does.
  void PlayToTheEnd(int stars, bool vip = false, bool replay = false) {
    // Each score of 100 earns one star: stars = 2 gives 100, 100, 0. They are set before
    // MakeManager because the build reads them.
    for (int i = 0; i < 3; ++i) scores[i] = i < stars ? 100 : 0;
    MakeManager({flow_test::Entry("lvl0", vip), flow_test::Entry("lvl1")});
    ASSERT_TRUE(BuildDone());
    if (replay) {
      manager->CreateLevel(0, true, true);
      ASSERT_TRUE(BuildDone());
    }
    ASSERT_TRUE(StepUntil([&] { return manager->isInEndOfGame(); }, 600));
    screen->gameObject()->SetActive(true);
  }
  bool Shown(const engine::Component* c) const { return c->gameObject()->activeInHierarchy(); }
  bool Shown(const engine::GameObject* go) const { return go->activeInHierarchy(); }
  // Steps until the claim is offered (the video button shows).
  bool UntilOffered() {
    // Gives false at the limit when no video button comes, as without a star or on a replay.
    return StepUntil([&] { return Shown(screen->claimRV.get()); }, 900);
  }
  int ShownStars() const {
    int n = 0;
    for (const auto& star : screen->stars) n += star->activeInHierarchy() ? 1 : 0;
    return n;
  }
  // Calls the click listeners directly, past the pointer, the raycaster and the button's
  // interactable state, so refusing an extra tap is left to the screen.
  void Tap(engine::Button* button) { button->onClick().Invoke(); }
  // What is on disk now, without touching the store in memory.
  static int OnDiskNow(const std::string& key) {
    std::ifstream in(PlayerPrefs::FilePath());
    if (!in) return -1;
    // Parsing runs without exceptions: a file that cannot be parsed is discarded and reads as -1,
    // like a missing file or key.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json["entries"].contains(key)) return -1;
    return json["entries"][key]["int"].get<int>();
  }
  static int OnDisk(const std::string& key) {
    // Reloading drops unsaved writes from memory, so this belongs after the point where the save
    // is due; OnDiskNow looks without disturbing them.
    PlayerPrefs::Reload();
    return PlayerPrefs::GetInt(key, 0);
  }

  int scores[3] = {100, 100, 100};
  EndOfGameScreen* screen = nullptr;
  Game::RatingWidget* bar[3] = {nullptr, nullptr, nullptr};
  engine::GraphicRaycaster* raycaster = nullptr;
  engine::GameObject* cameraHolder = nullptr;
  ScriptedAds* ads = nullptr;
  GiftDistribution* popup = nullptr;
  std::unique_ptr<ModelItem> bow;
  int completed = 0, failed = 0, starEvents = 0;
  engine::EventToken levelCompleted = 0, levelFailed = 0, starRaised = 0;
};

// --- the outcome of a finished level ---

struct Outcome {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  int stars;
  bool vip;
  bool replay;
  Claim claim;
  int paid;            // coins added to the 100 the player had
  const char* title;
  int lev;             // the level counter after
  float nextLevelIn;   // seconds from the claim to the next build; 0: none
  bool completedEvent;
};

void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }

class EndOfGameOutcomeTest : public EndOfGameScreenTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(EndOfGameOutcomeTest, PaysTitlesAndMovesOnAsTheLevelEarned) {
  const Outcome& o = GetParam();
  // Equal bounds pin the bonus to 60, which makes the paid sum exact.
  screen->vipRewardMin = screen->vipRewardMax = 60;
  PlayToTheEnd(o.stars, o.vip, o.replay);
  // Both counters start at 0, so the first event of either kind ends the wait; in a row that
  // expects no completion, that event must be the failure.
  ASSERT_TRUE(StepUntil([&] { return completed + failed > 0; }, 900));
  EXPECT_EQ(screen->levelComplete->text(), o.title);
  EXPECT_EQ(completed, o.completedEvent ? 1 : 0);
  EXPECT_EQ(Shown(screen->continueButton.get()), o.replay);
  EXPECT_EQ(Shown(screen->retryCannotCollect.get()), !o.replay && o.stars == 0);
  EXPECT_EQ(Shown(screen->vip.get()), o.vip && o.stars > 0);
  EXPECT_EQ(ShownStars(), o.stars);
  EXPECT_EQ(OnDisk("nst_0"), o.stars);  // the polaroid's stars, replays too

  switch (o.claim) {
    case Claim::None:
      StepSeconds(0.5);
      EXPECT_FALSE(Shown(screen->claimRV.get()));
      break;
    case Claim::Once:
      ASSERT_TRUE(UntilOffered());
      EXPECT_EQ(screen->rewardAmount->text(), "+" + std::to_string(screen->GetReward()->quantity));
      Tap(screen->claim.get());
      break;
    default:
      ASSERT_TRUE(UntilOffered());
      Tap(screen->claimRV.get());
      ASSERT_EQ(ads->requests.size(), 1u);
      EXPECT_EQ(ads->requests[0].placement, "gold_qopt");
      if (o.claim == Claim::VideoWatched)
        ads->requests[0].onSuccess();
      else
        ads->requests[0].onFailure(o.claim == Claim::VideoFailed ? "Rewarded video failed" : "");
  }
  // A refusal arrives as a failure with an empty text and is not logged; a failure with a message
  // is. Both still pay the x1 reward, 10 for one star.
  EXPECT_EQ(Logged(LogLevel::Error, "Rewarded video failed"), o.claim == Claim::VideoFailed);
  EXPECT_EQ(OnDisk("Coin"), 100 + o.paid);
  EXPECT_EQ(OnDisk("lev"), o.lev);
  if (o.nextLevelIn > 0.0f) {
    // Brackets the moment within 0.05 s: for 2.75 the load must not have come at 2.70 and must
    // have come by 2.80.
    StepSeconds(o.nextLevelIn - 0.05);
    EXPECT_FALSE(services->Has("load:lvl1"));
    StepSeconds(0.1);
    EXPECT_TRUE(services->Has("load:lvl1"));
    EXPECT_EQ(manager->GetCurrentLevel(), 1);
  }
}

// The delays in the rows agree with 1.75 s plus a fortieth of a second per coin, that part being
// at most 2 s: 10 coins give 2.0, 40 give 2.75, and 120 would add 3 s but stop at 3.75.
INSTANTIATE_TEST_SUITE_P(
    Levels, EndOfGameOutcomeTest,
    ::testing::Values(
        Outcome{"ThreeStarsOnce", 3, false, false, Claim::Once, 40, "Level 1 complete", 1, 2.75f, true},
        // 20 x 3 + 60: the multiplier leaves the bonus alone; 1.75 + the 2 s cap.
        Outcome{"TwoStarsVipVideo", 2, true, false, Claim::VideoWatched, 120, "Level 1 complete", 1, 3.75f, true},
        Outcome{"OneStarVideoRefused", 1, false, false, Claim::VideoRefused, 10, "Level 1 complete", 1, 2.0f, true},
        Outcome{"OneStarVideoFailed", 1, false, false, Claim::VideoFailed, 10, "Level 1 complete", 1, 2.0f, true},
        Outcome{"NoStar", 0, false, false, Claim::None, 0, "Level 1 failed", 0, 0.0f, false},
        Outcome{"NoStarVip", 0, true, false, Claim::None, 0, "Level 1 failed", 0, 0.0f, false},
        Outcome{"ReplayThreeStars", 3, false, true, Claim::None, 0, "Level 1 failed", 0, 0.0f, true}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

TEST_F(EndOfGameScreenTest, TheVipBonusDependsOnTheLevelAloneAndLeavesOtherDrawsAlone) {
  PlayToTheEnd(2, true);
  const int shown = screen->GetVipReward();
  EXPECT_GE(shown, screen->vipRewardMin);
  EXPECT_LE(shown, screen->vipRewardMax);
  // Draws a and b from one seed, then repeats them with the bonus computed in between. An
  // unchanged b shows that computing it neither took a number from the shared sequence nor left it
  // reseeded.
  engine::Random::InitState(7);
  const int a = engine::Random::Range(0, 1000000);
  const int b = engine::Random::Range(0, 1000000);
  engine::Random::InitState(7);
  EXPECT_EQ(engine::Random::Range(0, 1000000), a);
  EXPECT_EQ(screen->ComputeVipReward(), shown);  // what the menu printed
  EXPECT_EQ(engine::Random::Range(0, 1000000), b);
}

// --- skipping ---

TEST_F(EndOfGameScreenTest, AReleaseDuringTheFirstWaitFinishesBarsAndStarsAtOnce) {
  PlayToTheEnd(3);
  // 0.2 s falls inside the first wait of 0.5 s. The step between press and release below puts them
  // in separate frames.
  StepSeconds(0.2);
  engine::Input::InjectPointerDown(0, {100, 100});
  Step();
  engine::Input::InjectPointerUp(0, {100, 100});
  Step();
  EXPECT_EQ(ShownStars(), 3);
  EXPECT_TRUE(Shown(screen->polaroid.get()));  // without the 1 s before the shot
  EXPECT_TRUE(Shown(screen->claimRV.get()));
  StepSeconds(0.4);  // each bar's punch, then its fill in one go: all three together
  for (auto* b : bar) EXPECT_FLOAT_EQ(b->filler->fillAmount(), 1.0f);
  // Stars shown by a skip raise no OnStar; the unskipped run in the next test raises three.
  EXPECT_EQ(starEvents, 0);
}

TEST_F(EndOfGameScreenTest, APressHeldPastTheWaitDoesNotSkip) {
  PlayToTheEnd(3);
  StepSeconds(0.2);
  engine::Input::InjectPointerDown(0, {100, 100});
  StepSeconds(0.6);  // the 0.5 s wait runs out with the finger down
  engine::Input::InjectPointerUp(0, {100, 100});
  StepSeconds(0.1);
  EXPECT_LT(bar[2]->filler->fillAmount(), 1.0f);
  // A skip would have shown the polaroid by now, without the 1 s before the shot.
  EXPECT_FALSE(Shown(screen->polaroid.get()));
  ASSERT_TRUE(UntilOffered());
  EXPECT_EQ(starEvents, 3);
}

// --- claiming once ---

TEST_F(EndOfGameScreenTest, ADoubleTapClaimsOnce) {
  PlayToTheEnd(3);
  ASSERT_TRUE(UntilOffered());
  Tap(screen->claim.get());
  Tap(screen->claim.get());
  Tap(screen->claimRV.get());
  // The first tap settles the claim, 100 + 40, and the x3 tap after it does not even ask for a
  // video.
  EXPECT_TRUE(ads->requests.empty());
  EXPECT_EQ(OnDisk("Coin"), 140);
  EXPECT_EQ(OnDisk("lev"), 1);
}

TEST_F(EndOfGameScreenTest, NothingClaimsWhileTheVideoPlaysAndItsEndPaysOnce) {
  PlayToTheEnd(3);
  ASSERT_TRUE(UntilOffered());
  Tap(screen->claimRV.get());
  Tap(screen->claimRV.get());
  ASSERT_EQ(ads->requests.size(), 1u);
  EXPECT_FALSE(screen->claim->interactable());
  EXPECT_FALSE(screen->claimRV->interactable());
  // Goes straight to the handler, so the screen's own state, not the locked button, has to turn it
  // down.
  screen->OnTapClaim(1);  // the x1 button, tapped anyway
  EXPECT_EQ(OnDisk("Coin"), 100);
  ads->requests[0].onSuccess();
  ads->requests[0].onFailure("late");  // a stray second answer
  // 100 + 3 x 40, paid by the first answer; the second neither pays again nor gets its message
  // logged.
  EXPECT_EQ(OnDisk("Coin"), 220);
  EXPECT_EQ(OnDisk("lev"), 1);
  EXPECT_FALSE(Logged(LogLevel::Error, "late"));
}

TEST_F(EndOfGameScreenTest, TheClaimWritesTheCoinsAndTheNextLevelInOneSave) {
  PlayToTheEnd(2);
  ASSERT_TRUE(UntilOffered());
  const int coinsBefore = OnDiskNow("Coin"), levelBefore = OnDiskNow("lev");
  // OnDiskNow gives -1 for anything missing, so -2 tells a listener that never ran from a key that
  // is not on disk.
  int coinsMidway = -2, levelMidway = -2;
  // The event comes after the payment in memory and before the level counter is saved. OnDisk
  // would not do here: its reload would throw the unsaved payment away.
  auto token = EndOfGameScreen::OnRewardCollected.Add([&] {
    coinsMidway = OnDiskNow("Coin");
    levelMidway = OnDiskNow("lev");
  });
  Tap(screen->claim.get());
  EndOfGameScreen::OnRewardCollected.Remove(token);
  // A kill between the payment and the level counter finds neither on disk.
  EXPECT_EQ(coinsMidway, coinsBefore);
  EXPECT_EQ(levelMidway, levelBefore);
  EXPECT_EQ(OnDiskNow("Coin"), 120);
  EXPECT_EQ(OnDiskNow("lev"), 1);
}

// --- the gift and closing the screen halfway ---

TEST_F(EndOfGameScreenTest, ClosingTheGiftPopupClaimsOnceWithDirectGift) {
  // A gift due at level 1 is reached by finishing level 0, and with DirectGift the popup takes the
  // place of the offer.
  AddGauge(1);
  EndOfGameScreen::DirectGift = true;
  PlayToTheEnd(3);
  ASSERT_TRUE(StepUntil([&] { return popup->gameObject()->activeSelf(); }, 900));
  EXPECT_EQ(popup->toGive.get(), bow.get());
  EXPECT_FALSE(Shown(screen->claimRV.get()));
  // Only the first close claims, at x1: 100 + 40. Opening and closing again must pay nothing more.
  popup->gameObject()->SetActive(false);
  popup->gameObject()->SetActive(true);
  popup->gameObject()->SetActive(false);
  EXPECT_EQ(OnDisk("Coin"), 140);
  EXPECT_EQ(OnDisk("lev"), 1);
}

TEST_F(EndOfGameScreenTest, ClosingTheScreenDuringTheGaugeUndoesItAndTheGiftNoLongerClaims) {
  AddGauge(1);
  EndOfGameScreen::DirectGift = true;
  PlayToTheEnd(3);
  // The raycaster going off marks the gauge as running, which is the moment to close the screen
  // in.
  ASSERT_TRUE(StepUntil([&] { return !raycaster->enabled(); }, 900));
  EXPECT_TRUE(Shown(screen->polaroid.get()));
  EXPECT_NE(screen->polaroidCamera->targetTexture(), nullptr);
  EXPECT_EQ(screen->polaroidCamera->transform()->parent(), nullptr);
  screen->gameObject()->SetActive(false);  // the back key rebuilds the level
  // Checked without a step: closing has to restore input, camera and picture at once.
  EXPECT_TRUE(raycaster->enabled());
  EXPECT_EQ(screen->polaroidCamera->targetTexture(), nullptr);
  EXPECT_EQ(screen->polaroidCamera->transform()->parent(), cameraHolder->transform());
  EXPECT_EQ(screen->polaroidImage->texture(), nullptr);
  popup->gameObject()->SetActive(true);
  popup->gameObject()->SetActive(false);
  // Longer than the longest delay in the outcome rows, 3.75 s, so a late claim would have shown by
  // then.
  StepSeconds(5.0);
  EXPECT_EQ(OnDisk("Coin"), 100);
  EXPECT_EQ(OnDisk("lev"), 0);
}

TEST_F(EndOfGameScreenTest, ClosingTheScreenDropsAPendingVideoAndTheNextLevelLoad) {
  PlayToTheEnd(3);
  ASSERT_TRUE(UntilOffered());
  Tap(screen->claimRV.get());
  ASSERT_EQ(ads->requests.size(), 1u);
  screen->gameObject()->SetActive(false);
  ads->requests[0].onSuccess();  // the video ends after the screen closed
  EXPECT_EQ(OnDisk("Coin"), 100);
  EXPECT_EQ(OnDisk("lev"), 0);

  // Open again: a claim, then the screen closes before the next build.
  screen->gameObject()->SetActive(true);
  ASSERT_TRUE(UntilOffered());
  Tap(screen->claim.get());
  // The claim is already saved and stays; closing cancels only the pending build, due 2.75 s after
  // a claim of 40 coins.
  screen->gameObject()->SetActive(false);
  StepSeconds(5.0);
  EXPECT_FALSE(services->Has("load:lvl1"));
  EXPECT_EQ(OnDisk("Coin"), 140);
  EXPECT_EQ(OnDisk("lev"), 1);
}

}  // namespace
