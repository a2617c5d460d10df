// ADManager: the stand-in of the regional SDK's ad manager. It decides by
// placement name whether to show an interstitial: only placements it fills,
// and none within the cool-down after the last one shown.
#pragma once

#include <functional>
#include <set>
#include <string>

namespace Yorl {

class ADManager {
 public:
  struct Settings {
    // Real seconds after an interstitial during which no other is shown.
    float interstitialCooldown = 30.0f;
    // Placements that get an interstitial.
    std::set<std::string> interstitialPlacements{"game_win", "restart_game", "level_fail"};
  };

  // An ad opportunity; `callback(shown)` follows at once when given.
  static void OpenAd(const std::string& placement, std::function<void(bool)> callback = {});
  // Interstitials shown so far in this run.
  static int interstitialsShown();

  static Settings& settings();
  static void ResetForTests();
};

}  // namespace Yorl
