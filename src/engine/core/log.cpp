#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/time.h"

namespace engine {
namespace {

struct LogState {
  LogLevel minimum = LogLevel::Info;
  bool capturing = false;
  std::vector<LogEntry> captured;
  std::function<void(LogLevel, std::string_view)> sink = [](LogLevel level, std::string_view text) {
    std::fprintf(stderr, "%s %.*s\n", Log::Stamp(level).c_str(), static_cast<int>(text.size()), text.data());
  };
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (level < s.minimum) return;
  if (s.capturing) s.captured.push_back({level, std::string(text)});
  if (s.sink) s.sink(level, text);
}

std::string Log::Stamp(LogLevel level) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%s] %06d %.2fs", LogLevelName(level), Time::frameCount(),
                static_cast<double>(Time::time()));
  return stamp;
}

void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }
LogLevel Log::MinimumLevel() { return State().minimum; }
void Log::SetSink(std::function<void(LogLevel, std::string_view)> sink) { State().sink = std::move(sink); }
void Log::StartCapture() { State().capturing = true; }
void Log::StopCapture() { State().capturing = false; }
const std::vector<LogEntry>& Log::Captured() { return State().captured; }
void Log::ClearCaptured() { State().captured.clear(); }

bool Log::CapturedContains(LogLevel level, std::string_view text) {
  for (const LogEntry& e : State().captured)
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}

bool Log::CapturedExactly(LogLevel level, std::string_view text) {
  for (const LogEntry& e : State().captured)
    if (e.level == level && e.text == text) return true;
  return false;
}

int Log::CapturedCount(LogLevel level) {
  int n = 0;
  for (const LogEntry& e : State().captured)
    if (e.level == level) ++n;
  return n;
}

namespace Debug {
void Log(std::string_view text) { engine::Log::Write(LogLevel::Info, text); }
void LogWarning(std::string_view text) { engine::Log::Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { engine::Log::Write(LogLevel::Error, text); }
}  // namespace Debug

}  // namespace engine
