// The engine's log: info, warning and error lines, an optional filter that
// keeps only warnings and errors, and a capture that tests can read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  // Writes one line. Bytes that are not UTF-8 and control characters (other
  // than new lines and tabs) are shown escaped ("\\xff"), and a line is cut
  // after kMaxLineBytes.
  static void Write(LogLevel level, std::string_view text);
  static constexpr std::size_t kMaxLineBytes = 2000;
  // The text as Write shows it.
  static std::string Readable(std::string_view text);

  // Lines below this level are dropped (neither printed nor captured).
  static void SetMinimumLevel(LogLevel level);
  static LogLevel MinimumLevel();

  // The start of a printed line: the level, the frame number and the game
  // time ("[info] 000067 1.12s").
  static std::string Stamp(LogLevel level);

  // Where printed lines go; by default standard error, each line starting
  // with its Stamp. Null silences printing.
  static void SetSink(std::function<void(LogLevel, std::string_view)> sink);

  // While capturing, every line kept by the filter is also recorded.
  static void StartCapture();
  static void StopCapture();
  static const std::vector<LogEntry>& Captured();
  static void ClearCaptured();
  // True when some captured line of the level contains the text.
  static bool CapturedContains(LogLevel level, std::string_view text);
  // True when some captured line of the level is exactly the text.
  static bool CapturedExactly(LogLevel level, std::string_view text);
  static int CapturedCount(LogLevel level);
};

// The calls game code makes, named as a game programmer expects.
namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
}  // namespace Debug

}  // namespace engine
