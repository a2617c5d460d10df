// AdHandler: the abstract ad service through which all game code asks for
// interstitials and rewarded videos. One implementation lives in the scene
// "main" (over the publisher SDKs); callers reach it through AdHandler::inst.
#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"

class AdHandler : public engine::Behaviour {
 public:
  enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2 };
  ENGINE_NESTED_ENUM(AdType, Banner, Interstitial, Rewarded)

  // The service of the running game; empty until one is created.
  static engine::Ref<AdHandler> inst;

  // A rewarded video failed or was not watched to the end.
  static inline engine::Event<> OnFailedPlayRewardedAd;
  // No rewarded video can be played now.
  static inline engine::Event<> OnRewardedAdUnavailable;
  // A reward was earned: (ad type, SDK name, location).
  static inline engine::Event<AdType, const std::string&, const std::string&> OnRewardReceived;

  // A moment at which an interstitial may be shown; the implementation decides.
  virtual void InterstitialOpportunity(const std::string& opportunityName) = 0;
  // A rewarded video can be played now; when not and `callFailCallback` is
  // set, OnRewardedAdUnavailable is raised.
  virtual bool canPlayRewardedAd(bool callFailCallback) = 0;
  // An interstitial was showing a moment ago.
  virtual bool wasInterstitialActive() = 0;
  // A rewarded video was showing a moment ago.
  virtual bool wasRewardedAdActive() = 0;
  // Plays a rewarded video for the placement `name`; exactly one of the
  // callbacks follows, onFailure with a reason text.
  virtual void PlayRewardedAd(const std::string& name, std::function<void()> onSuccess,
                              std::function<void(const std::string&)> onFailure) = 0;

  // Registers this service as inst; an older one is destroyed at once with
  // the error "Multiple AdHandler in the scene". Implementations that
  // override Awake call this first.
  void Awake() override;

 protected:
  AdHandler() = default;
  AdHandler(const AdHandler& other) = default;
};
