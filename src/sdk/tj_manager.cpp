/*
 * Turns each analytics call into one JSON object and appends it to the log file. The public
 * methods only name the event and its fields; Append adds the fields common to all lines and does
 * the writing, opening the file anew for each line.
 */
#include "sdk/tj_manager.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Yorl {

namespace {

// Appends one line to the analytics log. A log that can't be written is
// reported once per path; the game goes on.
void Append(nlohmann::json line) {
  // The path whose failure was last reported. A later success on that path clears it, so a new
  // failure there is logged again.
  static std::string failedPath;
  line["sdk"] = "regional";
  line["frame"] = engine::Time::frameCount();
  line["time"] = engine::Time::realtimeSinceStartupAsDouble();
  const std::string path = TjManager::AnalyticsLogPath();
  std::error_code ec;
  // The error code keeps this call from throwing on a file-system error; a missing folder shows up
  // below as a stream that didn't open.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // Invalid UTF-8 is replaced, where the default handler would throw. Line breaks inside strings
  // are escaped, so each object stays on one line.
  if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // Flushing first lets the check below see write errors too.
  out.flush();
  if (!out) {
    if (failedPath != path) engine::Debug::LogError("Couldn't write the analytics log: " + path);
    failedPath = path;
    return;
  }
  if (failedPath == path) failedPath.clear();
}

}  // namespace

TjManager& TjManager::Instance() {
  static TjManager instance;
  return instance;
}

std::string TjManager::AnalyticsLogPath() {
  return engine::Application::persistentDataPath() + "/analytics.jsonl";
}

void TjManager::TJCustomEvent(const std::string& name) {
  Append({{"event", "custom"}, {"name", name}});
}

void TjManager::TJCustomEvent(const std::string& name, const std::string& label) {
  Append({{"event", "custom"}, {"name", name}, {"label", label}});
}

void TjManager::TJCustomEvent(const std::string& name, const std::map<std::string, std::string>& attributes) {
  Append({{"event", "custom"}, {"name", name}, {"attributes", attributes}});
}

void TjManager::StartLevel(const std::string& level) {
  Append({{"event", "level_start"}, {"level", level}});
}

void TjManager::FinishLevel(const std::string& level, const std::string& score) {
  Append({{"event", "level_finish"}, {"level", level}, {"score", score}});
}

}  // namespace Yorl
