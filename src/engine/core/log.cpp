/*
 * Filters log lines, makes their text readable and delivers them. The Debug functions end in
 * Log::Write, which drops lines below the minimum level, cleans the text, records it while
 * capturing and then passes it to the sink. The level, the capture and the sink share one state,
 * so a change to them affects every later line. Stopping a capture keeps the recorded lines until
 * they are cleared.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/time.h"

namespace engine {
namespace {

struct LogState {
  LogLevel minimum = LogLevel::Info;
  bool capturing = false;
  std::vector<LogEntry> captured;
  std::function<void(LogLevel, std::string_view)> sink = [](LogLevel level, std::string_view text) {
    // The text is printed with an explicit length because a string_view need not end in a null
    // byte.
    std::fprintf(stderr, "%s %.*s\n", Log::Stamp(level).c_str(), static_cast<int>(text.size()), text.data());
  };
};

LogState& State() {
  // Built on first use, so logging also works from the static initialisers of other source files.
  static LogState state;
  return state;
}

// Length of the UTF-8 sequence at `i` (1 to 4), or 0 when the bytes there
// are not well-formed UTF-8 (overlong forms and surrogates included).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  // Lead bytes C0 and C1 could only start overlong forms, and those above F4 would pass U+10FFFF,
  // so both fall through to 0. The limits lo and hi narrow the second byte only: ED A0 80 would be
  // a surrogate and fails because A0 is above 9F.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed; testing this first keeps the reads
  // below in bounds.
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

// True when Readable can return the text unchanged, so its limits must match the escaping loop
// there.
bool Printable(std::string_view s) {
  if (s.size() > Log::kMaxLineBytes) return false;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return false;
    const std::size_t n = Utf8Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

std::string Log::Readable(std::string_view text) {
  if (Printable(text)) return std::string(text);
  std::string out;
  out.reserve(std::min<std::size_t>(text.size(), kMaxLineBytes) + 32);
  std::size_t i = 0;
  // The limit counts output, not input: 600 bytes of FF become four characters each, so the loop
  // stops after 500 and reports 100 more bytes. The last step and that note may take the line past
  // kMaxLineBytes.
  while (i < text.size() && out.size() < kMaxLineBytes) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8Length(text, i);
    if (n == 0 || (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      // Only one byte is escaped before decoding resumes, so valid text right after a bad byte is
      // kept.
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  if (i < text.size()) out += " ... (" + std::to_string(text.size() - i) + " more bytes)";
  return out;
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view raw) {
  LogState& s = State();
  // Relies on LogLevel rising with severity, and comes first so that dropped lines cost no
  // clean-up.
  if (level < s.minimum) return;
  // Text from damaged files may ride along: the log stays valid UTF-8 and
  // every line stays short.
  const std::string text = Readable(raw);
  // Records the cleaned text, so the capture queries must look for the escaped or cut form. A null
  // sink doesn't stop the capture.
  if (s.capturing) s.captured.push_back({level, text});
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
// The engine:: prefix is needed because inside Debug the name Log means this function, not the
// class.
void Log(std::string_view text) { engine::Log::Write(LogLevel::Info, text); }
void LogWarning(std::string_view text) { engine::Log::Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { engine::Log::Write(LogLevel::Error, text); }
}  // namespace Debug

}  // namespace engine
