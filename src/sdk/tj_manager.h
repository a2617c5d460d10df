// TjManager: the stand-in of the regional SDK's analytics. Custom events and
// the level start and finish notices are appended to the analytics log,
// <persistent folder>/analytics.jsonl, one JSON object a line.
#pragma once

#include <map>
#include <string>

namespace Yorl {

class TjManager {
 public:
  // The single instance.
  static TjManager& Instance();

  void TJCustomEvent(const std::string& name);
  void TJCustomEvent(const std::string& name, const std::string& label);
  void TJCustomEvent(const std::string& name, const std::map<std::string, std::string>& attributes);
  void StartLevel(const std::string& level);
  void FinishLevel(const std::string& level, const std::string& score);

  // Where the lines go.
  static std::string AnalyticsLogPath();

 private:
  TjManager() = default;
};

}  // namespace Yorl
