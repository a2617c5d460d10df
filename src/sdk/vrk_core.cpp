#include "sdk/vrk_core.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "sdk/remote_config_helper.h"

namespace {

struct CoreState {
  VrkCore::Settings settings;
  bool setUp = false;
};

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
    std::ostringstream text;
    text << value.get<double>();
    *out = text.str();
  } else {
    return false;
  }
  return true;
}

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

}  // namespace

void VrkCore::Setup() {
  CoreState& s = S();
  if (s.setUp) return;
  s.setUp = true;
  std::string path;
  if (const char* env = std::getenv("CRAFT_SDK_SETTINGS"); env && *env) {
    path = env;
  } else {
    std::error_code ec;
    std::string candidate = engine::Application::streamingAssetsPath() + "/sdk_settings.json";
    if (std::filesystem::is_regular_file(candidate, ec)) path = candidate;
  }
  if (!path.empty()) LoadSettingsFile(path);
  RemoteConfigHelper::StartWaiting();
}

bool VrkCore::isSetUp() { return S().setUp; }

bool VrkCore::IsConnectedToTheInternet() { return S().settings.connected; }

VrkCore::Settings& VrkCore::settings() { return S().settings; }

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
  if (!root.contains("publisher")) return true;
  const nlohmann::json& publisher = root["publisher"];
  if (!publisher.is_object()) {
    engine::Debug::LogError("SDK settings " + path + ": \"publisher\" is not an object");
    return false;
  }
  Settings& settings = S().settings;
  auto readFloat = [&](const char* key, float* into) {
    if (!publisher.contains(key)) return;
    if (!publisher[key].is_number()) {
      engine::Debug::LogError("SDK settings " + path + ": \"" + key + "\" is not a number");
      return;
    }
    *into = publisher[key].get<float>();
  };
  auto readBool = [&](const char* key, bool* into) {
    if (!publisher.contains(key)) return;
    if (!publisher[key].is_boolean()) {
      engine::Debug::LogError("SDK settings " + path + ": \"" + key + "\" is not true or false");
      return;
    }
    *into = publisher[key].get<bool>();
  };
  readFloat("remoteConfigDelay", &settings.remoteConfigDelay);
  readFloat("remoteConfigTimeout", &settings.remoteConfigTimeout);
  readBool("reportLateValues", &settings.reportLateValues);
  readBool("connected", &settings.connected);
  bool ok = ReadMap(publisher, "remoteValues", &settings.remoteValues, path);
  ok = ReadMap(publisher, "remotePrefs", &settings.remotePrefs, path) && ok;
  return ok;
}

void VrkCore::ResetForTests() {
  S() = CoreState{};
  RemoteConfigHelper::ResetForTests();
}
