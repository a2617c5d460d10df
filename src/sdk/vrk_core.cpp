#include "sdk/vrk_core.h"

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "sdk/ad_manager.h"
#include "sdk/remote_config_helper.h"
#include "sdk/vrk_manager.h"

namespace {

// What the command line asked for; applied at Setup, after the file.
struct Overrides {
  // Empty means the option wasn't given, and Setup looks elsewhere for a file.
  std::string settingsPath;
  std::optional<VrkCore::Settings::RewardedOutcome> outcome;
  std::optional<std::deque<VrkCore::Settings::RewardedOutcome>> script;
};

struct CoreState {
  VrkCore::Settings settings;
  Overrides overrides;
  bool setUp = false;
};

// Built on first use, so options can be taken before anything else here has run.
CoreState& S() {
  static CoreState state;
  return state;
}

// A JSON scalar as the text the stand-in keeps (true/false, numbers, strings).
bool ScalarText(const nlohmann::json& value, std::string* out) {
  if (value.is_string()) {
    *out = value.get<std::string>();
  } else if (value.is_boolean()) {
    *out = value.get<bool>() ? "true" : "false";
  } else if (value.is_number_integer()) {
    *out = std::to_string(value.get<long long>());
  } else if (value.is_number()) {
    // Integers were handled above, since is_number is true for them too. The stream's default
    // format keeps six significant digits: 0.25 stays "0.25", and 2.0 becomes "2", which the
    // preference writer then stores as an int.
    std::ostringstream text;
    text << value.get<double>();
    *out = text.str();
  } else {
    // Null, arrays and nested objects end here, with `out` untouched.
    return false;
  }
  return true;
}

// Merges the object into the map: keys the file names are replaced and the others stay. An entry
// that can't be kept as text is logged and skipped, and the rest are still read.
bool ReadMap(const nlohmann::json& from, const char* key, std::map<std::string, std::string>* into,
             const std::string& path) {
  if (!from.contains(key)) return true;
  const nlohmann::json& object = from[key];
  if (!object.is_object()) {
    engine::Debug::LogError("SDK settings " + path + ": \"" + key + "\" is not an object");
    return false;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    std::string text;
    if (!ScalarText(it.value(), &text)) {
      engine::Debug::LogError("SDK settings " + path + ": \"" + key + "." + it.key() +
                              "\" is not a number, bool or text");
      continue;
    }
    (*into)[it.key()] = text;
  }
  return true;
}


bool ReadOutcome(const nlohmann::json& value, const std::string& what, const std::string& path,
                 VrkCore::Settings::RewardedOutcome* out) {
  // The type test has to come first, because get would throw on a value that isn't a string.
  if (value.is_string() && VrkCore::ParseRewardedOutcome(value.get<std::string>(), out)) return true;
  engine::Debug::LogError("SDK settings " + path + ": \"" + what + "\" is not success, refuse or fail");
  return false;
}

// Replaces the whole set instead of merging: ["game_win"] leaves just that name, and an empty list
// leaves none. Names are gathered aside first, so a bad item leaves the old set as it was.
bool ReadNames(const nlohmann::json& from, const char* key, std::set<std::string>* into, const std::string& path) {
  if (!from.contains(key)) return true;
  const nlohmann::json& list = from[key];
  if (!list.is_array()) {
    engine::Debug::LogError("SDK settings " + path + ": \"" + key + "\" is not a list of names");
    return false;
  }
  std::set<std::string> names;
  for (const nlohmann::json& item : list) {
    if (!item.is_string()) {
      engine::Debug::LogError("SDK settings " + path + ": \"" + key + "\" is not a list of names");
      return false;
    }
    names.insert(item.get<std::string>());
  }
  *into = std::move(names);
  return true;
}

// Reads numbers and bools of one section; a value of the wrong kind is
// logged and keeps the old one.
struct SectionReader {
  // Both members are references, so the JSON section and the path must outlive the reader.
  const nlohmann::json& section;
  const std::string& path;
  bool ok = true;
  template <class T>
  void Number(const char* key, T* into) {
    // The key is checked first because indexing a const JSON object needs a key that exists. The
    // final get converts to the target type, so 150.7 read into an int gives 150.
    if (!section.contains(key)) return;
    if (!section[key].is_number()) {
      engine::Debug::LogError("SDK settings " + path + ": \"" + key + "\" is not a number");
      ok = false;
      return;
    }
    *into = section[key].get<T>();
  }
  void Bool(const char* key, bool* into) {
    if (!section.contains(key)) return;
    if (!section[key].is_boolean()) {
      engine::Debug::LogError("SDK settings " + path + ": \"" + key + "\" is not true or false");
      ok = false;
      return;
    }
    *into = section[key].get<bool>();
  }
};

bool ReadPublisher(const nlohmann::json& publisher, const std::string& path) {
  if (!publisher.is_object()) {
    engine::Debug::LogError("SDK settings " + path + ": \"publisher\" is not an object");
    return false;
  }
  VrkCore::Settings& settings = S().settings;
  SectionReader read{publisher, path};
  read.Number("remoteConfigDelay", &settings.remoteConfigDelay);
  read.Number("remoteConfigTimeout", &settings.remoteConfigTimeout);
  read.Bool("reportLateValues", &settings.reportLateValues);
  read.Bool("connected", &settings.connected);
  read.Number("rewardedDuration", &settings.rewardedDuration);
  read.Number("bannerHeight", &settings.bannerHeight);
  bool ok = read.ok;
  // The read stands before `&& ok` on purpose: the other way round, one earlier error would
  // short-circuit and the remaining keys wouldn't be read.
  ok = ReadMap(publisher, "remoteValues", &settings.remoteValues, path) && ok;
  ok = ReadMap(publisher, "remotePrefs", &settings.remotePrefs, path) && ok;
  ok = ReadNames(publisher, "unreadyPlacements", &settings.unreadyPlacements, path) && ok;
  if (publisher.contains("rewardedOutcome"))
    ok = ReadOutcome(publisher["rewardedOutcome"], "rewardedOutcome", path, &settings.rewardedOutcome) && ok;
  if (publisher.contains("rewardedOutcomes")) {
    const nlohmann::json& map = publisher["rewardedOutcomes"];
    if (!map.is_object()) {
      engine::Debug::LogError("SDK settings " + path + ": \"rewardedOutcomes\" is not an object");
      ok = false;
    } else {
      // Outcomes are stored one by one, so the good entries count even when another is rejected,
      // and placements the file doesn't name keep theirs.
      for (auto it = map.begin(); it != map.end(); ++it) {
        VrkCore::Settings::RewardedOutcome outcome;
        if (ReadOutcome(it.value(), "rewardedOutcomes." + it.key(), path, &outcome))
          settings.rewardedOutcomes[it.key()] = outcome;
        else
          ok = false;
      }
    }
  }
  if (publisher.contains("rewardedScript")) {
    const nlohmann::json& list = publisher["rewardedScript"];
    // The script is all or nothing, as dropping one bad item would shift the later outcomes to the
    // wrong videos. An empty list is valid and clears the script.
    std::deque<VrkCore::Settings::RewardedOutcome> script;
    bool good = list.is_array();
    if (good) {
      for (const nlohmann::json& item : list) {
        VrkCore::Settings::RewardedOutcome outcome;
        if (!item.is_string() || !VrkCore::ParseRewardedOutcome(item.get<std::string>(), &outcome)) {
          good = false;
          break;
        }
        script.push_back(outcome);
      }
    }
    if (good) {
      settings.rewardedScript = std::move(script);
    } else {
      engine::Debug::LogError("SDK settings " + path +
                              ": \"rewardedScript\" is not a list of success, refuse and fail");
      ok = false;
    }
  }
  return ok;
}

bool ReadRegional(const nlohmann::json& regional, const std::string& path) {
  if (!regional.is_object()) {
    engine::Debug::LogError("SDK settings " + path + ": \"regional\" is not an object");
    return false;
  }
  // This is ADManager's own state, not part of CoreState, so it is ADManager's reset that restores
  // it.
  Yorl::ADManager::Settings& settings = Yorl::ADManager::settings();
  SectionReader read{regional, path};
  read.Number("interstitialCooldown", &settings.interstitialCooldown);
  bool ok = read.ok;
  ok = ReadNames(regional, "interstitialPlacements", &settings.interstitialPlacements, path) && ok;
  return ok;
}

}  // namespace

void VrkCore::Setup() {
  CoreState& s = S();
  if (s.setUp) return;
  // Set before the file is read, so a file that fails to load isn't tried again by a later call.
  s.setUp = true;
  std::string path = s.overrides.settingsPath;
  // The first source that names a file wins: the command line, a non-empty environment variable,
  // then the bundled file. The bundled one is optional, so its absence logs nothing, while a named
  // file that can't be opened is an error.
  if (!path.empty()) {
  } else if (const char* env = std::getenv("CRAFT_SDK_SETTINGS"); env && *env) {
    path = env;
  } else {
    std::error_code ec;
    std::string candidate = engine::Application::streamingAssetsPath() + "/sdk_settings.json";
    if (std::filesystem::is_regular_file(candidate, ec)) path = candidate;
  }
  if (!path.empty()) LoadSettingsFile(path);
  // The outcomes by placement are cleared because they would take precedence: with "dj_qopt":
  // "refuse" in the file, --rewarded success has to win there too.
  if (s.overrides.outcome) {
    s.settings.rewardedOutcome = *s.overrides.outcome;
    s.settings.rewardedOutcomes.clear();
  }
  if (s.overrides.script) s.settings.rewardedScript = *s.overrides.script;
  // The wait takes its start time here, so the delay and the time-out count from after the file
  // was read.
  RemoteConfigHelper::StartWaiting();
}

bool VrkCore::isSetUp() { return S().setUp; }

bool VrkCore::IsConnectedToTheInternet() { return S().settings.connected; }

VrkCore::Settings& VrkCore::settings() { return S().settings; }

// Nothing is changed until the text has parsed and its top level is an object. After that each
// section is read on its own, so an error in "publisher" doesn't keep "regional" from being read,
// and values already taken stay.
bool VrkCore::LoadSettingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Debug::LogError("SDK settings " + path + ": the file can't be read");
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(buffer.str());
  } catch (const nlohmann::json::exception& e) {
    engine::Debug::LogError("SDK settings " + path + ": not JSON (" + e.what() + ")");
    return false;
  }
  if (!root.is_object()) {
    engine::Debug::LogError("SDK settings " + path + ": the top level is not an object");
    return false;
  }
  bool ok = true;
  if (root.contains("publisher")) ok = ReadPublisher(root["publisher"], path) && ok;
  if (root.contains("regional")) ok = ReadRegional(root["regional"], path) && ok;
  return ok;
}

// The match is exact and case-sensitive, and `out` is written only on success.
bool VrkCore::ParseRewardedOutcome(const std::string& text, Settings::RewardedOutcome* out) {
  using O = Settings::RewardedOutcome;
  if (text == "success") *out = O::Success;
  else if (text == "refuse") *out = O::Refuse;
  else if (text == "fail") *out = O::Fail;
  else return false;
  return true;
}

// `args` is replaced only when everything parsed, leaving the other arguments in their order. On
// failure it stays whole, though options recorded before the bad one remain. A repeated option
// overwrites the earlier one.
bool VrkCore::TakeOptions(std::vector<std::string>& args, std::string* error) {
  Overrides& o = S().overrides;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--sdk-settings" && a != "--rewarded" && a != "--rewarded-script") {
      rest.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = a + " needs a value";
      return false;
    }
    // The next argument is taken as the value whatever it looks like, and the increment keeps the
    // loop from seeing it again.
    const std::string& value = args[++i];
    if (a == "--sdk-settings") {
      o.settingsPath = value;
    } else if (a == "--rewarded") {
      Settings::RewardedOutcome outcome;
      if (!ParseRewardedOutcome(value, &outcome)) {
        *error = "--rewarded takes success, refuse or fail, not \"" + value + "\"";
        return false;
      }
      o.outcome = outcome;
    } else {
      std::deque<Settings::RewardedOutcome> script;
      std::size_t start = 0;
      // For "refuse,success" the pieces start at 0 and 7; the second finds no comma, so min gives
      // the length 14 and start becomes 15, ending the loop. The `<=` makes an empty value or a
      // trailing comma yield an empty piece, which is rejected.
      while (start <= value.size()) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        Settings::RewardedOutcome outcome;
        if (!ParseRewardedOutcome(value.substr(start, comma - start), &outcome)) {
          *error = "--rewarded-script takes a comma-separated list of success, refuse and fail, not \"" + value + "\"";
          return false;
        }
        script.push_back(outcome);
        start = comma + 1;
      }
      o.script = std::move(script);
    }
  }
  args = std::move(rest);
  return true;
}

std::string VrkCore::OptionsUsage() {
  return "  --sdk-settings FILE        the SDK stand-ins' settings (docs/sdk-settings.md)\n"
         "  --rewarded OUTCOME         every rewarded video ends so: success, refuse or fail\n"
         "  --rewarded-script LIST     the next videos end so, one each (e.g. refuse,success)\n";
}

void VrkCore::ResetForTests() {
  // Assigns into the same object, so references from settings() stay valid. The command-line
  // overrides are dropped too.
  S() = CoreState{};
  RemoteConfigHelper::ResetForTests();
  VrkManager::ResetForTests();
  Yorl::ADManager::ResetForTests();
}
