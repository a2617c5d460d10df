/*
 * Starts interstitials and rewarded videos through the SDK managers and reports the outcome as
 * events and caller callbacks. A rewarded video goes from PlayRewardedAd through the SDK's
 * callback to OnRewardedCompleted. There playingRewardedAd, which blocks a second video, drops at
 * once, while rewardedAdActive follows half a second later. The button and location components
 * below feed taps and appearances into the same flow.
 */
#include "publisher/qoa_ad_handler.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "game/game_manager.h"
#include "publisher/interstitial_button.h"
#include "publisher/rv_location.h"
#include "sdk/ad_manager.h"
#include "sdk/tj_manager.h"
#include "sdk/vrk_manager.h"

void QoaAdHandler::InterstitialOpportunity(const std::string& opportunityName) {
  Yorl::ADManager::OpenAd(opportunityName);
}

// Asks about the location last given to ads_location, which PlayRewardedAd sets.
bool QoaAdHandler::canPlayRewardedAd(bool callFailCallback) { return canPlayRewardedAd(ads_location, callFailCallback); }

bool QoaAdHandler::canPlayRewardedAd(const std::string& location, bool callFailCallback) {
  const bool ready = !playingRewardedAd && VrkManager::IsRewardAdReady(location);
  // With callFailCallback false this is a silent query that raises no event.
  if (!ready && callFailCallback && OnRewardedAdUnavailable.HasListeners()) OnRewardedAdUnavailable.Raise();
  return ready;
}

void QoaAdHandler::PlayRewardedAd(const std::string& location, std::function<void()> onSuccess,
                                  std::function<void(const std::string&)> onFailure) {
  // Reported before the readiness check, so clicks that lead to no video count too.
  RVLocation::Click(location);
  ads_location = location;
  if (!canPlayRewardedAd(location, true)) {
    if (onFailure) onFailure("Cannot play a rewarded ad right now");
    return;
  }
  if (!VrkManager::IsRewardAdReady(location)) {
    if (onFailure) onFailure("Not ready");
    if (OnFailedPlayRewardedAd.HasListeners()) OnFailedPlayRewardedAd.Raise();
    return;
  }
  // A reset still pending from the last video must not clear this one's flag.
  CancelInvoke("ResetRewardedAdFlagInvoke");
  // Both flags are set before ShowRewardingAd: if its callback ran within that call, setting them
  // afterwards would leave playingRewardedAd true and block later videos.
  rewardedAdActive = true;
  playingRewardedAd = true;
  engine::Ref<QoaAdHandler> self(this);
  VrkManager::ShowRewardingAd(location, [self, location, onSuccess = std::move(onSuccess),
                                         onFailure = std::move(onFailure)](bool shouldReward) {
    if (self) {
      self->OnRewardedCompleted(shouldReward, location, onSuccess, onFailure);
      return;
    }
    // The service went away meanwhile: the caller still hears how it ended.
    if (shouldReward && onSuccess) onSuccess();
    if (!shouldReward && onFailure) onFailure("Rewarded ad failure");
  });
}

void QoaAdHandler::OnRewardedCompleted(bool shouldReward, const std::string& location,
                                       const std::function<void()>& onSuccess,
                                       const std::function<void(const std::string&)>& onFailure) {
  // Cleared before the callbacks, so that one of them can start the next video. The reset is
  // scheduled before them too, so that this nested PlayRewardedAd can cancel it.
  playingRewardedAd = false;
  Invoke("ResetRewardedAdFlagInvoke", 0.5f);
  if (shouldReward) {
    if (OnRewardReceived.HasListeners()) OnRewardReceived.Raise(AdType::Rewarded, "qoa", location);
    if (onSuccess) onSuccess();
  } else {
    if (onFailure) onFailure("Rewarded ad failure");
    if (OnFailedPlayRewardedAd.HasListeners()) OnFailedPlayRewardedAd.Raise();
  }
}

void QoaAdHandler::ResetRewardedAdFlagInvoke() {
  if (!playingRewardedAd) rewardedAdActive = false;
}

void RVLocation::OnEnable() {
  // Raised each time the object is enabled, not just the first time.
  if (OnShow.HasListeners()) OnShow.Raise(location);
}

void RVLocation::Click(const std::string& location) {
  if (OnClicked.HasListeners()) OnClicked.Raise(location);
}

void InterstitialButton::Awake() {
  // Without a Button on the same object no listener is added.
  if (auto* button = gameObject()->GetComponent<engine::Button>())
    button->onClick().AddListener(this, &InterstitialButton::OnTap);
}

void InterstitialButton::OnTap() {
  const std::string name = opportunityName.empty() ? gameObject()->name() : opportunityName;
  // Compares the field itself, not the fallback name, so an object merely named restart_game sends
  // no event. The level is reported as 0 without a game manager.
  if (opportunityName == "restart_game") {
    const int level = GameManager::inst ? GameManager::inst->GetCurrentLevel() : 0;
    Yorl::TjManager::Instance().TJCustomEvent("self_restart", std::to_string(level));
  }
  if (AdHandler::inst) AdHandler::inst->InterstitialOpportunity(name);
}
