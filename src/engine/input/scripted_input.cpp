/*
 * Turns a text script into timed input events and replays them against the unscaled clock. Parse
 * cuts the text into lines, reads a time from each with Words and hands the rest to ParseEvent,
 * which gives one or two events; LoadFile reads a file and goes through Parse. A bad word throws
 * ScriptError, which Parse turns into one logged error and a null result, so no half-read script
 * gets out. Times never decrease from entry to entry, and Poll relies on that to keep a single
 * index, next_. OnAdded has to set the clock's origin before the first Poll.
 */
#include "engine/input/scripted_input.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// A problem on one line; caught at the parser's boundary.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// '\r' counts as a blank, so a line that ends in CRLF leaves no stray character on its last word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of a line, up to a word that starts a comment.
class Words {
 public:
  // Keeps a view, not a copy: the words handed out point into the caller's text, which must
  // outlive them.
  explicit Words(std::string_view line) : line_(line) {}

  std::optional<std::string_view> Next() {
    while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    // A '#' matters only at the start of a word, so "a#b" is one word. pos_ stays on the '#', so
    // later calls return nothing either.
    if (pos_ >= line_.size() || line_[pos_] == '#') return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !IsBlank(line_[pos_])) ++pos_;
    return line_.substr(start, pos_ - start);
  }
  std::string_view Need(const char* what) {
    auto w = Next();
    if (!w) throw ScriptError(std::string("missing ") + what);
    return *w;
  }
  // The rest of the line after one blank, trailing blanks removed.
  std::string_view Rest() {
    // Skips a single blank, so with two blanks after "text" the second one belongs to the text.
    // Since Next isn't used here, a '#' is kept as text too.
    std::size_t p = pos_;
    if (p < line_.size() && IsBlank(line_[p])) ++p;
    std::string_view rest = line_.substr(std::min(p, line_.size()));
    while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
    // Moves past the end, so that the End call in ParseEvent finds nothing left over.
    pos_ = line_.size();
    return rest;
  }
  void End() {
    if (auto extra = Next()) throw ScriptError("unexpected '" + std::string(*extra) + "' at the end of the line");
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

double Number(std::string_view word, const char* what) {
  double value = 0.0;
  const char* end = word.data() + word.size();
  const char* begin = word.data();
  // from_chars takes no leading '+', so it is stepped over here. A lone '+' leaves an empty range,
  // which fails below.
  if (!word.empty() && word.front() == '+') ++begin;
  auto [p, ec] = std::from_chars(begin, end, value);
  // from_chars stops at the first character it can't use, so "1.5x" fails on p != end. It also
  // reads "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || p != end || !std::isfinite(value))
    throw ScriptError("bad number '" + std::string(word) + "' for the " + what);
  return value;
}

// Both bounds are inclusive. Unlike Number, this takes no leading '+', and "1.5" fails because
// reading stops at the point.
int Whole(std::string_view word, const char* what, int min, int max) {
  int value = 0;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || p != end) throw ScriptError("bad number '" + std::string(word) + "' for the " + what);
  if (value < min || value > max)
    throw ScriptError(std::string("the ") + what + " " + std::to_string(value) + " is out of range (" +
                      std::to_string(min) + " to " + std::to_string(max) + ")");
  return value;
}

Vector2 Position(Words& w) {
  const double x = Number(w.Need("x"), "x");
  const double y = Number(w.Need("y"), "y");
  return Vector2(static_cast<float>(x), static_cast<float>(y));
}

KeyCode Key(std::string_view word) {
  auto key = KeyCodeFromName(word);
  if (!key) throw ScriptError("unknown key '" + std::string(word) + "'");
  return *key;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash, so a doubled backslash gives one and its
    // second half isn't read as a new escape.
    if (++i >= text.size()) throw ScriptError("a '\\' ends the text");
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case '\\': out += '\\'; break;
      default: throw ScriptError(std::string("unknown escape '\\") + text[i] + "' in the text");
    }
  }
  return out;
}

constexpr int kMaxFinger = 1 << 20;

// The events of one line (a tap and a key press give two).
std::vector<InputEvent> ParseEvent(Words& w) {
  const std::string_view kind = w.Need("event");
  std::vector<InputEvent> out;
  if (kind == "down" || kind == "move") {
    const int finger = Whole(w.Need("finger id"), "finger id", 0, kMaxFinger);
    const Vector2 p = Position(w);
    float pressure = 1.0f;
    // The pressure is optional and stays 1 without the word. Number has already refused NaN, so
    // the test for a negative value is enough.
    if (auto word = w.Next()) {
      const double v = Number(*word, "pressure");
      if (v < 0.0) throw ScriptError("the pressure can't be negative");
      pressure = static_cast<float>(v);
    }
    out.push_back(kind == "down" ? InputEvent::PointerDown(finger, p, pressure)
                                 : InputEvent::PointerMove(finger, p, pressure));
  } else if (kind == "up") {
    const int finger = Whole(w.Need("finger id"), "finger id", 0, kMaxFinger);
    // The position may be left out, but an x without a y is an error.
    if (auto x = w.Next()) {
      const double px = Number(*x, "x");
      const double py = Number(w.Need("y"), "y");
      out.push_back(InputEvent::PointerUp(finger, Vector2(static_cast<float>(px), static_cast<float>(py))));
    } else {
      out.push_back(InputEvent::PointerUp(finger));
    }
  } else if (kind == "cancel") {
    out.push_back(InputEvent::PointerCancel(Whole(w.Need("finger id"), "finger id", 0, kMaxFinger)));
  } else if (kind == "tap") {
    const int finger = Whole(w.Need("finger id"), "finger id", 0, kMaxFinger);
    const Vector2 p = Position(w);
    out.push_back(InputEvent::PointerDown(finger, p));
    // Both events get the line's one time, so Poll hands them out together.
    // TouchTracker::Conflicts reports the release of a finger that began in the same frame, which
    // lets the caller hold it back.
    out.push_back(InputEvent::PointerUp(finger, p));
  } else if (kind == "mouse") {
    const std::string_view action = w.Need("mouse action (move, down or up)");
    if (action == "move") {
      out.push_back(InputEvent::MouseMove(Position(w)));
    } else if (action == "down" || action == "up") {
      const int button = Whole(w.Need("mouse button"), "mouse button", 0, kMouseButtonCount - 1);
      InputEvent e = action == "down" ? InputEvent::MouseDown(button) : InputEvent::MouseUp(button);
      if (auto x = w.Next()) {
        const double px = Number(*x, "x");
        const double py = Number(w.Need("y"), "y");
        e.position = Vector2(static_cast<float>(px), static_cast<float>(py));
        e.hasPosition = true;
      }
      out.push_back(std::move(e));
    } else {
      throw ScriptError("unknown mouse action '" + std::string(action) + "' (move, down or up)");
    }
  } else if (kind == "scroll") {
    const double dx = Number(w.Need("scroll x"), "scroll x");
    const double dy = Number(w.Need("scroll y"), "scroll y");
    out.push_back(InputEvent::MouseScroll(Vector2(static_cast<float>(dx), static_cast<float>(dy))));
  } else if (kind == "key") {
    const std::string_view action = w.Need("key action (down, up or press)");
    if (action != "down" && action != "up" && action != "press")
      throw ScriptError("unknown key action '" + std::string(action) + "' (down, up or press)");
    const KeyCode key = Key(w.Need("key name"));
    // "press" passes both tests and gives the down followed by the up.
    if (action != "up") out.push_back(InputEvent::KeyDown(key));
    if (action != "down") out.push_back(InputEvent::KeyUp(key));
  } else if (kind == "text") {
    out.push_back(InputEvent::Text(Unescape(w.Rest())));
  } else {
    throw ScriptError("unknown event '" + std::string(kind) + "'");
  }
  // Leftover words reject the line: "cancel 1 2" fails on the '2'.
  w.End();
  return out;
}

}  // namespace

ScriptedInput::ScriptedInput(std::string sourceName, std::vector<Entry> entries)
    : sourceName_(std::move(sourceName)), entries_(std::move(entries)) {}

std::shared_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view text, std::string_view sourceName) {
  // A byte-order mark some editors write first is no part of the script.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Entry> entries;
  int lineNumber = 0;
  double previous = 0.0;
  std::string previousText = "0";
  std::size_t pos = 0;
  try {
    // A last line without a newline puts pos at size() + 1, which ends the loop. Empty text is
    // read as one blank line and gives a valid script with no entries.
    while (pos <= text.size()) {
      const std::size_t eol = std::min(text.find('\n', pos), text.size());
      const std::string_view line = text.substr(pos, eol - pos);
      pos = eol + 1;
      ++lineNumber;
      Words w(line);
      auto first = w.Next();
      if (!first) continue;  // blank or comment
      const double time = Number(*first, "time");
      if (time < 0.0) throw ScriptError("the time can't be negative");
      // Equal times pass, so several lines can share an instant; their events keep the order of
      // the text.
      if (time < previous)
        throw ScriptError("the time " + std::string(*first) + " goes back before the previous event's " +
                          previousText);
      previous = time;
      previousText = std::string(*first);
      for (InputEvent& e : ParseEvent(w)) entries.push_back(Entry{time, std::move(e), lineNumber});
    }
  } catch (const std::exception& e) {
    // lineNumber is raised before a line is parsed, so here it names the failing line, counted
    // from 1.
    Debug::LogError("Input script '" + std::string(sourceName) + "' line " + std::to_string(lineNumber) + ": " +
                    e.what() + "; the script is not used");
    return nullptr;
  }
  return std::make_shared<ScriptedInput>(std::string(sourceName), std::move(entries));
}

std::shared_ptr<ScriptedInput> ScriptedInput::LoadFile(const std::string& path) {
  // Binary mode keeps the size measured below equal to the bytes read on platforms that translate
  // line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Debug::LogError("Input script '" + path + "': can't open the file");
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, so the sign is tested before the cast to an unsigned type. The
  // limit is checked before the buffer is allocated.
  if (size < 0 || static_cast<std::size_t>(size) > kMaxFileBytes) {
    Debug::LogError("Input script '" + path + "': the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
                    " MiB (or can't be measured)");
    return nullptr;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  // Reading fewer than size bytes also sets the fail state, so a file that shrank since it was
  // measured is refused.
  if (!in.read(text.data(), size)) {
    Debug::LogError("Input script '" + path + "': can't read the file");
    return nullptr;
  }
  return Parse(text, path);
}

// Also rewinds to the first entry, so adding the same script again replays it from the start.
void ScriptedInput::OnAdded() {
  origin_ = Time::unscaledTimeAsDouble();
  next_ = 0;
}

// Stops at the first entry that isn't due, which is enough because the times are sorted; a long
// frame gets several events in order. With origin_ at 10 and an entry at 0.5, a clock of
// 10.4999995 plus the slack is 10.5000005, so the event goes out in this frame and not the next.
// Events are copied, which leaves entries_ whole for another run.
void ScriptedInput::Poll(std::vector<InputEvent>& events) {
  // A microsecond of slack: frame times add up in floating point.
  const double now = Time::unscaledTimeAsDouble() + 1e-6;
  while (next_ < entries_.size() && origin_ + entries_[next_].time <= now) events.push_back(entries_[next_++].event);
}

}  // namespace engine
