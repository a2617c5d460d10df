// VrkCore: the stand-in of the publisher SDK's core: its set-up, which starts
// the remote-configuration fetch, and the settings that script the stand-in
// (how long the remote values take, the time-out, the values themselves and
// the connection state) so that tests and runs can play any case.
#pragma once

#include <map>
#include <string>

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
  };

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
  //                  "remotePrefs": {"Remote_levels": 2}}}
  // Absent keys keep their values. False, with one error naming the file,
  // when it can't be read or is not such an object. Setup reads the file
  // named by $CRAFT_SDK_SETTINGS, else <data>/sdk_settings.json when present.
  static bool LoadSettingsFile(const std::string& path);

  // Tests: forgets the set-up, the settings and the remote state.
  static void ResetForTests();
};
