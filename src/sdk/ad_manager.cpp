/*
 * Answers each ad opportunity at once from a placement list and a cool-down; showing an ad here
 * means counting it, noting the time and logging it.
 */
#include "sdk/ad_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Yorl {
namespace {

struct AdState {
  ADManager::Settings settings;
  int shown = 0;
  double lastShownAt = 0.0;
};

AdState& S() {
  static AdState state;
  return state;
}

}  // namespace

void ADManager::OpenAd(const std::string& placement, std::function<void(bool)> callback) {
  AdState& s = S();
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  bool show = s.settings.interstitialPlacements.count(placement) > 0;
  // Without the count test, the first ad would be measured against the initial time 0. With 30
  // seconds, an ad at 10 blocks one at 39 but not at 40.
  if (show && s.shown > 0 && now - s.lastShownAt < s.settings.interstitialCooldown) show = false;
  if (show) {
    ++s.shown;
    s.lastShownAt = now;
    engine::Debug::Log("ADManager: interstitial \"" + placement + "\" shown");
  }
  if (callback) callback(show);
}

int ADManager::interstitialsShown() { return S().shown; }

ADManager::Settings& ADManager::settings() { return S().settings; }

void ADManager::ResetForTests() { S() = AdState{}; }

}  // namespace Yorl
