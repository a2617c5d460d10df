// VrkCore: the stand-in of the publisher SDK's core: its set-up, which starts
// the remote-configuration fetch, and the settings that script the stand-in
// (how long the remote values take, the time-out, the values themselves and
// the connection state) so that tests and runs can play any case.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class VrkCore {
 public:
  struct Settings {
    // Real seconds after Setup until the remote values are in; below 0 they
    // never come.
    float remoteConfigDelay = 0.25f;
    // Real seconds after Setup at which the SDK stops waiting and reports
    // ready without values.
    float remoteConfigTimeout = 1.0f;
    // When the values come after the time-out, report ready a second time.
    bool reportLateValues = true;
    // Values answered by RemoteConfigHelper::GetInt / GetBool once in.
    std::map<std::string, std::string> remoteValues;
    // Preferences the SDK writes once the values are in ("Remote_" keys),
    // as text; numbers are stored as ints or floats by their form.
    std::map<std::string, std::string> remotePrefs;
    bool connected = true;

    // How a rewarded video ends: watched to the end (a reward), closed
    // early by the player, or failed to play.
    enum class RewardedOutcome { Success, Refuse, Fail };
    // Real seconds a video plays before it completes; a refused one ends at
    // half of it, a failed one at the next frame.
    float rewardedDuration = 2.0f;
    RewardedOutcome rewardedOutcome = RewardedOutcome::Success;
    // Outcomes by placement, in place of rewardedOutcome.
    std::map<std::string, RewardedOutcome> rewardedOutcomes;
    // Outcomes of the next videos, one each, before the two above.
    std::deque<RewardedOutcome> rewardedScript;
    // Placements with no video to show (IsRewardAdReady is false).
    std::set<std::string> unreadyPlacements;
    // The banner's height in screen pixels.
    int bannerHeight = 150;
  };

  // "success", "refuse" or "fail"; false for another text.
  static bool ParseRewardedOutcome(const std::string& text, Settings::RewardedOutcome* out);

  // Takes the SDK's own options out of a command line: --sdk-settings FILE
  // (read in place of $CRAFT_SDK_SETTINGS), --rewarded OUTCOME (every
  // video) and --rewarded-script OUTCOME,OUTCOME,... (the next videos).
  // They apply at Setup, after the settings file. False, with `error` set,
  // for a missing or malformed value.
  static bool TakeOptions(std::vector<std::string>& args, std::string* error);
  static std::string OptionsUsage();

  // Sets the SDK up once: reads the settings file (see LoadSettingsFile) and
  // starts the remote-configuration wait. Later calls do nothing.
  static void Setup();
  static bool isSetUp();
  static bool IsConnectedToTheInternet();

  // The settings in use; change them before Setup.
  static Settings& settings();
  // Reads settings from a JSON file:
  //   {"publisher": {"remoteConfigDelay": 0.25, "remoteConfigTimeout": 1,
  //                  "reportLateValues": true, "connected": true,
  //                  "remoteValues": {"autoskip": true, "tipsl": 3},
  //                  "remotePrefs": {"Remote_levels": 2},
  //                  "rewardedDuration": 2, "rewardedOutcome": "success",
  //                  "rewardedOutcomes": {"dj_qopt": "refuse"},
  //                  "rewardedScript": ["fail", "success"],
  //                  "unreadyPlacements": ["shop_qopt"], "bannerHeight": 150},
  //    "regional": {"interstitialCooldown": 30,
  //                 "interstitialPlacements": ["game_win", "level_fail"]}}
  // (docs/sdk-settings.md).
  // Absent keys keep their values. False, with one error naming the file,
  // when it can't be read or is not such an object. Setup reads the file
  // named by $CRAFT_SDK_SETTINGS, else <data>/sdk_settings.json when present.
  static bool LoadSettingsFile(const std::string& path);

  // Tests: forgets the set-up, the settings and the remote state.
  static void ResetForTests();
};
