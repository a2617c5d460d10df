// The ad service over the SDK stand-ins: the three failures and who hears of
// them, a reward, the flag that outlives a video by half a second, the
// placement asked about, and the offers counted for analytics.
#include "publisher/qoa_ad_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "publisher/interstitial_button.h"
#include "publisher/rv_location.h"
#include "sdk/ad_manager.h"
#include "sdk/vrk_core.h"
#include "testing/test_world.h"

namespace {

using O = VrkCore::Settings::RewardedOutcome;

// The SDK settings and the ad events are static, so they are reset around a test. The listeners
// and callbacks write to one list, which lets a test check their order against each other.
class QoaAdHandlerTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    VrkCore::ResetForTests();
    VrkCore::settings().rewardedDuration = 1.0f;
    ads = engine::GameObject::Create("Ads")->AddComponent<QoaAdHandler>();
    AdHandler::OnRewardedAdUnavailable.Add([this] { heard.push_back("unavailable"); });
    AdHandler::OnFailedPlayRewardedAd.Add([this] { heard.push_back("failed"); });
    AdHandler::OnRewardReceived.Add([this](AdHandler::AdType type, const std::string& sdk, const std::string& where) {
      heard.push_back("reward " + std::to_string(static_cast<int>(type)) + " " + sdk + " " + where);
    });
    RVLocation::OnClicked.Add([this](const std::string& where) { heard.push_back("clicked " + where); });
  }
  void TearDown() override {
    AdHandler::OnRewardedAdUnavailable.Clear();
    AdHandler::OnFailedPlayRewardedAd.Clear();
    AdHandler::OnRewardReceived.Clear();
    RVLocation::OnClicked.Clear();
    // The offers test subscribes a lambda that refers to a local list, which is gone by the time
    // this runs.
    RVLocation::OnShow.Clear();
    VrkCore::ResetForTests();
    TestWorld::TearDown();
  }
  // The placement is captured by value because the success callback runs when the video ends,
  // after Play has returned.
  void Play(const std::string& where) {
    ads->PlayRewardedAd(
        where, [this, where] { heard.push_back("success " + where); },
        [this, where](const std::string& why) { heard.push_back("failure " + where + ": " + why); });
  }
  QoaAdHandler* ads = nullptr;
  std::vector<std::string> heard;
};

TEST_F(QoaAdHandlerTest, EachRequestEndsOnceAndTellsTheRightListeners) {
  // Outcomes are taken in request order: gold_qopt succeeds, box_qopt is refused, gift_qopt fails.
  // shop_qopt is not ready and does not get that far, so three outcomes serve four cases.
  VrkCore::settings().rewardedScript = {O::Success, O::Refuse, O::Fail};
  VrkCore::settings().unreadyPlacements = {"shop_qopt"};
  struct Case {
    const char* placement;
    std::vector<std::string> expected;
  };
  // A refusal and a failure look alike from outside: the caller's callback first, then the failed
  // event. For a placement that is not ready the order is the reverse, with unavailable ahead of
  // the callback.
  const std::vector<Case> cases = {
      {"gold_qopt", {"clicked gold_qopt", "reward 2 qoa gold_qopt", "success gold_qopt"}},
      {"box_qopt", {"clicked box_qopt", "failure box_qopt: Rewarded ad failure", "failed"}},
      {"gift_qopt", {"clicked gift_qopt", "failure gift_qopt: Rewarded ad failure", "failed"}},
      {"shop_qopt", {"clicked shop_qopt", "unavailable", "failure shop_qopt: Cannot play a rewarded ad right now"}},
  };
  for (const Case& c : cases) {
    heard.clear();
    Play(c.placement);
    StepSeconds(1.5);
    EXPECT_EQ(heard, c.expected) << c.placement;
    EXPECT_FALSE(ads->isPlayingRewardedAd());
  }
}

TEST_F(QoaAdHandlerTest, ARequestWhileAVideoPlaysFailsAtOnce) {
  Play("gold_qopt");
  EXPECT_TRUE(ads->isPlayingRewardedAd());
  EXPECT_FALSE(ads->canPlayRewardedAd(false));
  Play("dj_qopt");
  // No time has been stepped, so the refusal comes from within Play itself. The running video
  // keeps its own placement: its reward below still names gold_qopt.
  EXPECT_EQ(heard, (std::vector<std::string>{"clicked gold_qopt", "clicked dj_qopt", "unavailable",
                                             "failure dj_qopt: Cannot play a rewarded ad right now"}));
  heard.clear();
  StepSeconds(1.2);
  EXPECT_EQ(heard, (std::vector<std::string>{"reward 2 qoa gold_qopt", "success gold_qopt"}));
}

TEST_F(QoaAdHandlerTest, TheLastVideosFlagResetLeavesTheNextVideosFlag) {
  // Timeline in seconds: gold_qopt plays from 0 to 0.2 and its reset is due at 0.7; box_qopt plays
  // from 0.3 to 0.5 with its reset due at 1.0. The checks fall at 0.45, at 0.8 between the two
  // resets, and at 1.4 after both.
  VrkCore::settings().rewardedDuration = 0.2f;
  Play("gold_qopt");
  StepSeconds(0.3);  // ended; its flag clears 0.5 s later
  EXPECT_TRUE(ads->wasRewardedAdActive());
  Play("box_qopt");
  StepSeconds(0.15);  // still playing...
  EXPECT_TRUE(ads->isPlayingRewardedAd());
  StepSeconds(0.35);  // ...past the moment the first reset was due
  EXPECT_TRUE(ads->wasRewardedAdActive());
  StepSeconds(0.6);
  EXPECT_FALSE(ads->wasRewardedAdActive());
  EXPECT_FALSE(ads->wasInterstitialActive());
}

TEST_F(QoaAdHandlerTest, ReadinessIsAskedAboutThePlacementGiven) {
  VrkCore::settings().unreadyPlacements = {"dj_qopt"};
  Play("gold_qopt");
  StepSeconds(1.2);
  EXPECT_TRUE(ads->canPlayRewardedAd(false));  // the last request's placement
  EXPECT_FALSE(ads->canPlayRewardedAd("dj_qopt", false));
  EXPECT_TRUE(ads->canPlayRewardedAd("gold_qopt", false));
  heard.clear();
  Play("dj_qopt");
  // The location is recorded even for a request that is turned down, so it no longer names the
  // video that last played.
  EXPECT_EQ(ads->adsLocation(), "dj_qopt");
  EXPECT_EQ(heard, (std::vector<std::string>{"clicked dj_qopt", "unavailable",
                                             "failure dj_qopt: Cannot play a rewarded ad right now"}));
}

TEST_F(QoaAdHandlerTest, OffersAndInterstitialButtons) {
  std::vector<std::string> shows;
  RVLocation::OnShow.Add([&](const std::string& where) { shows.push_back(where); });
  engine::GameObject* screen = engine::GameObject::Create("Screen");
  screen->SetActive(false);
  // The object is inactive while location is set, so the first OnShow already carries it. Two
  // activations then count as two offers.
  screen->AddComponent<RVLocation>()->location = "mission_qopt";
  screen->SetActive(true);
  screen->SetActive(false);
  screen->SetActive(true);
  EXPECT_EQ(shows, (std::vector<std::string>{"mission_qopt", "mission_qopt"}));

  engine::GameObject* go = engine::GameObject::Create("level_fail");
  auto* button = go->AddComponent<engine::Button>();
  go->AddComponent<InterstitialButton>();
  button->onClick().Invoke();
  EXPECT_EQ(Yorl::ADManager::interstitialsShown(), 1);
}

}  // namespace
