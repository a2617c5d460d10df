// ScriptedAds: an ad service for tests whose rewarded videos end when the test
// says so: each request is kept with its callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/ad_handler.h"

class ScriptedAds : public AdHandler {
  ENGINE_COMPONENT(ScriptedAds)

 public:
  struct Request {
    std::string placement;
    std::function<void()> onSuccess;
    std::function<void(const std::string&)> onFailure;
  };
  std::vector<Request> requests;

  void InterstitialOpportunity(const std::string&) override {}
  bool canPlayRewardedAd(bool) override { return true; }
  bool wasInterstitialActive() override { return false; }
  bool wasRewardedAdActive() override { return false; }
  void PlayRewardedAd(const std::string& name, std::function<void()> onSuccess,
                      std::function<void(const std::string&)> onFailure) override {
    requests.push_back({name, std::move(onSuccess), std::move(onFailure)});
  }
};
