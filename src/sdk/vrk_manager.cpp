/*
 * Simulates rewarded videos and a banner, with all state held in one function-local object.
 * ShowRewardingAd settles a video's outcome and end time at once and queues it. Pump, which each
 * request hooks to the world's after-update event, later takes the due videos out of the queue and
 * calls their completions. The pause event goes out with true when the queue stops being empty and
 * with false when it empties again.
 */
#include "sdk/vrk_manager.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "sdk/vrk_core.h"

namespace {

using Outcome = VrkCore::Settings::RewardedOutcome;

struct PendingAd {
  std::string placement;
  bool reward = false;
  double endsAt = 0.0;  // real time
  std::function<void(bool)> completion;
};

struct AdsState {
  std::vector<PendingAd> pending;
  bool bannerShown = false;
};

AdsState& S() {
  static AdsState state;
  return state;
}

void PumpOnce() { VrkManager::Pump(); }

// The outcome of the next video for `placement`: the script first, then the
// placement's own, then the default.
Outcome NextOutcome(const std::string& placement) {
  VrkCore::Settings& settings = VrkCore::settings();
  if (!settings.rewardedScript.empty()) {
    const Outcome next = settings.rewardedScript.front();
    // A scripted entry serves one video, whichever placement asks for it. The placement outcomes
    // and the default stay in force for later videos.
    settings.rewardedScript.pop_front();
    return next;
  }
  if (auto it = settings.rewardedOutcomes.find(placement); it != settings.rewardedOutcomes.end()) return it->second;
  return settings.rewardedOutcome;
}

void SetPause(bool pause) {
  if (VrkManager::OnPauseGameMusic.HasListeners()) VrkManager::OnPauseGameMusic.Raise(pause);
}

}  // namespace

bool VrkManager::IsRewardAdReady(const std::string& placement) {
  return VrkCore::settings().unreadyPlacements.count(placement) == 0;
}

void VrkManager::ShowRewardingAd(const std::string& placement, std::function<void(bool)> completion) {
  // Adding the same function again does nothing.
  engine::World::Get().onAfterUpdate.Add(&PumpOnce);
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  const float duration = std::max(VrkCore::settings().rewardedDuration, 0.0f);
  // A placement that is not ready keeps these values: no reward and an end time of now, so the
  // next pump completes it. It uses up no scripted outcome.
  PendingAd ad{placement, false, now, std::move(completion)};
  if (!IsRewardAdReady(placement)) {
    engine::Debug::Log("VrkManager: no rewarded video for \"" + placement + "\"");
  } else {
    const Outcome outcome = NextOutcome(placement);
    ad.reward = outcome == Outcome::Success;
    // With a duration of 4 seconds, a success ends at now + 4, a refusal at now + 2 and a failure
    // at now.
    ad.endsAt = now + (outcome == Outcome::Success ? duration : outcome == Outcome::Refuse ? duration * 0.5 : 0.0);
    engine::Debug::Log("VrkManager: rewarded video \"" + placement + "\" plays");
  }
  // Read before the push, so that overlapping videos raise the pause only once.
  const bool first = S().pending.empty();
  S().pending.push_back(std::move(ad));
  if (first) SetPause(true);
}

int VrkManager::pendingRewardedAds() { return static_cast<int>(S().pending.size()); }

void VrkManager::Pump() {
  AdsState& s = S();
  if (s.pending.empty()) return;
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  // Take the due ones out before calling anyone, so a completion that asks
  // for another video neither sees nor disturbs them.
  std::vector<PendingAd> due;
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    if (it->endsAt <= now) {
      due.push_back(std::move(*it));
      it = s.pending.erase(it);
    } else {
      ++it;
    }
  }
  if (due.empty()) return;
  // Raised before the completions run. If one of them shows another video, its true follows this
  // false; in the opposite order listeners would be left unpaused while a video is pending.
  if (s.pending.empty()) SetPause(false);
  for (PendingAd& ad : due) {
    engine::Debug::Log("VrkManager: rewarded video \"" + ad.placement + "\" ends " +
                       (ad.reward ? "with a reward" : "without a reward"));
    if (ad.completion) ad.completion(ad.reward);
  }
}

void VrkManager::ShowBanners() {
  S().bannerShown = true;
  if (VrkBanners::OnStatusChangeEvent.HasListeners())
    VrkBanners::OnStatusChangeEvent.Raise(VrkCore::settings().bannerHeight);
}

void VrkManager::HideBanners() {
  S().bannerShown = false;
  if (VrkBanners::OnStatusChangeEvent.HasListeners()) VrkBanners::OnStatusChangeEvent.Raise(0);
}

bool VrkManager::isBannerShown() { return S().bannerShown; }

void VrkManager::ResetForTests() {
  // Drops the queued videos without calling their completions. PumpOnce stays hooked and returns
  // early on the empty queue.
  S() = AdsState{};
  OnPauseGameMusic.Clear();
  VrkBanners::OnStatusChangeEvent.Clear();
}
