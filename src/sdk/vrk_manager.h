// VrkManager: the stand-in of the publisher SDK's ads: rewarded videos by
// placement and the banner. A video "plays" for a set time of real time and
// then completes, exactly once, with a reward (watched to the end) or
// without (refused by the player or failed to play); the outcome is
// scripted by the SDK settings (VrkCore::Settings) so that runs and tests
// can play any case. Completions come on the main thread, in the frame loop.
#pragma once

#include <functional>
#include <string>

#include "engine/core/event.h"

class VrkManager {
 public:
  // True while the SDK occupies the screen (a video plays); false after.
  static inline engine::Event<bool> OnPauseGameMusic;

  // A video can be shown for `placement` now.
  static bool IsRewardAdReady(const std::string& placement);
  // Shows a video; `completion(shouldReward)` follows once, always, from the
  // frame loop (never inside this call). A placement that is not ready, or a
  // video that fails, completes without a reward in the same frame's pump.
  static void ShowRewardingAd(const std::string& placement, std::function<void(bool)> completion);
  // Videos shown and not yet completed.
  static int pendingRewardedAds();

  // Shows the banner; its height goes out through VrkBanners.
  static void ShowBanners();
  static void HideBanners();
  static bool isBannerShown();

  // One frame of the videos (the SDK pumps itself once a frame).
  static void Pump();
  static void ResetForTests();
};

class VrkBanners {
 public:
  // The banner's height in screen pixels, 0 when hidden.
  static inline engine::Event<int> OnStatusChangeEvent;
};
