// QoaAdHandler: the game's ad service. Rewarded videos go through the
// publisher SDK (VrkManager), interstitial opportunities straight to the
// regional SDK's ad manager, which decides whether to show one.
#pragma once

#include <functional>
#include <string>

#include "engine/data/fields.h"
#include "game/ad_handler.h"

class QoaAdHandler : public AdHandler {
  ENGINE_COMPONENT(QoaAdHandler)
  ENGINE_INVOKABLES(QoaAdHandler, ENGINE_INVOKABLE(QoaAdHandler, ResetInterstitialFlagInvoke),
                    ENGINE_INVOKABLE(QoaAdHandler, ResetRewardedAdFlagInvoke))

 public:
  void InterstitialOpportunity(const std::string& opportunityName) override;
  // About the placement of the last rewarded request.
  bool canPlayRewardedAd(bool callFailCallback) override;
  // About `location`.
  bool canPlayRewardedAd(const std::string& location, bool callFailCallback);
  bool wasInterstitialActive() override { return interstitialActive; }
  bool wasRewardedAdActive() override { return rewardedAdActive; }
  void PlayRewardedAd(const std::string& location, std::function<void()> onSuccess,
                      std::function<void(const std::string&)> onFailure) override;

  void ResetInterstitialFlagInvoke() { interstitialActive = false; }
  // Clears rewardedAdActive half a second after a video, unless another one
  // plays by then.
  void ResetRewardedAdFlagInvoke();

  bool isPlayingRewardedAd() const { return playingRewardedAd; }
  const std::string& adsLocation() const { return ads_location; }

 private:
  void OnRewardedCompleted(bool shouldReward, const std::string& location, const std::function<void()>& onSuccess,
                           const std::function<void(const std::string&)>& onFailure);

  bool playingRewardedAd = false;
  bool interstitialActive = false;
  bool rewardedAdActive = false;
  std::string ads_location;
};
