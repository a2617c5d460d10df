// The SDK stand-ins' ads: rewarded videos that end once with their scripted
// outcome after their playing time, the banner's height and the
// interstitials' cool-down.
#include "sdk/vrk_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/ad_manager.h"
#include "sdk/vrk_core.h"
#include "testing/test_world.h"

namespace {

using O = VrkCore::Settings::RewardedOutcome;

class VrkManagerTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The ads' settings and listeners are static, so what one test scripts would otherwise reach
    // the next.
    VrkCore::ResetForTests();
  }
  void TearDown() override {
    VrkCore::ResetForTests();
    TestWorld::TearDown();
  }
};

TEST_F(VrkManagerTest, VideosEndOnceWithTheirScriptedOutcomeAfterTheirTime) {
  VrkCore::Settings& s = VrkCore::settings();
  s.rewardedDuration = 2.0f;
  s.rewardedOutcomes["dj_qopt"] = O::Refuse;
  // A script of one entry is used up by the first video shown. Later videos fall back to the
  // outcome for their placement, and then to the general one.
  s.rewardedScript = {O::Fail};
  s.unreadyPlacements = {"shop_qopt"};
  std::vector<bool> pauses;
  VrkManager::OnPauseGameMusic.Add([&](bool p) { pauses.push_back(p); });

  struct Video {
    const char* placement;
    std::vector<bool> results;
  };
  // In order: fails by script, plays its full 2 seconds and rewards, is refused halfway, and is
  // not ready.
  std::vector<Video> videos{{"gold_qopt", {}}, {"gold_qopt", {}}, {"dj_qopt", {}}, {"shop_qopt", {}}};
  EXPECT_FALSE(VrkManager::IsRewardAdReady("shop_qopt"));
  EXPECT_TRUE(VrkManager::IsRewardAdReady("gold_qopt"));
  // The callbacks hold references to the elements, so the vector must not grow or shrink while
  // videos are pending.
  for (Video& v : videos)
    VrkManager::ShowRewardingAd(v.placement, [&v](bool reward) { v.results.push_back(reward); });
  // Nothing completes inside the call.
  for (const Video& v : videos) EXPECT_TRUE(v.results.empty());

  Step(1);
  EXPECT_EQ(videos[0].results, std::vector<bool>{false});  // the script: fails at once
  EXPECT_EQ(videos[3].results, std::vector<bool>{false});  // not ready
  EXPECT_TRUE(videos[1].results.empty());
  // Now just past one second: beyond the refused video's half time, short of the full 2 seconds.
  StepSeconds(1.1);
  EXPECT_EQ(videos[2].results, std::vector<bool>{false});  // refused at half time
  EXPECT_TRUE(videos[1].results.empty());
  StepSeconds(1.0);
  EXPECT_EQ(videos[1].results, std::vector<bool>{true});
  // Extra time in which a second completion of the same video would show up in the counts.
  StepSeconds(3.0);
  for (const Video& v : videos) EXPECT_EQ(v.results.size(), 1u) << v.placement;
  EXPECT_EQ(VrkManager::pendingRewardedAds(), 0);
  // Several videos overlap, yet the music is paused once at the start and resumed once after the
  // last has ended.
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(VrkManagerTest, ACompletionMayAskForTheNextVideo) {
  VrkCore::settings().rewardedDuration = 0.5f;
  int ended = 0;
  // The function captures itself by reference to show the next video from inside a completion, so
  // it has to outlive the last callback. Three videos of 0.5 seconds take about 1.5, within the 2
  // stepped below.
  std::function<void(bool)> again = [&](bool) {
    if (++ended < 3) VrkManager::ShowRewardingAd("gift_qopt", again);
  };
  VrkManager::ShowRewardingAd("gift_qopt", again);
  StepSeconds(2.0);
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(VrkManager::pendingRewardedAds(), 0);
}

TEST_F(VrkManagerTest, BannerReportsItsHeight) {
  VrkCore::settings().bannerHeight = 120;
  std::vector<int> heights;
  VrkBanners::OnStatusChangeEvent.Add([&](int h) { heights.push_back(h); });
  VrkManager::ShowBanners();
  EXPECT_TRUE(VrkManager::isBannerShown());
  VrkManager::HideBanners();
  // Hiding is reported as a height of 0, through the same event as showing.
  EXPECT_EQ(heights, (std::vector<int>{120, 0}));
}

TEST_F(VrkManagerTest, InterstitialsOnlyForFilledPlacementsAndNotWithinTheCoolDown) {
  Yorl::ADManager::settings().interstitialCooldown = 10.0f;
  std::vector<bool> shown;
  auto open = [&](const char* placement) { Yorl::ADManager::OpenAd(placement, [&](bool s) { shown.push_back(s); }); };
  open("game_win");
  open("level_fail");
  open("self_made");
  StepSeconds(10.5);
  open("restart_game");
  Yorl::ADManager::OpenAd("game_win");  // without a callback
  // The fourth result is here without a frame in between, so OpenAd answers inside the call,
  // unlike a rewarded video.
  EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true}));
  // The last game_win falls within the cool-down that restart_game began, so it adds nothing.
  EXPECT_EQ(Yorl::ADManager::interstitialsShown(), 2);
}

}  // namespace
