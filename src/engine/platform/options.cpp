/*
 * Turns command-line arguments into RunOptions and works out a run's last frame. ParseRunOptions
 * walks the arguments once, writing into out as it goes and stopping at the first error, so a
 * failed parse may leave out partly filled. Repeating an option replaces its value, except that
 * screenshots add up. Checks between options wait until the walk is done, which makes their order
 * on the command line irrelevant.
 */
#include "engine/platform/options.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/render/screen.h"

namespace engine {
namespace {

// The whole text must be the number: from_chars stops at the a in "12a", leaving ptr short of the
// end. It also refuses empty text, leading spaces, a plus sign and values too big for an int.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // from_chars reads "inf" and "nan" as numbers, hence the finite check.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "WxH", 1 to 16384 a side.
bool ParseSize(const std::string& text, int& w, int& h) {
  // Splits at the first x; a second one ends up in the height and fails there. w and h may be
  // written even when the size is refused, so callers copy them only on success.
  std::size_t x = text.find('x');
  return x != std::string::npos && ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w >= 1 &&
         h >= 1 && w <= 16384 && h <= 16384;
}

}  // namespace

std::optional<int> LastFrame(const RunOptions& options) {
  if (options.frames) return *options.frames;
  // A part of a frame counts as a whole one. Taking off 1e-9 keeps rounding in the division from
  // adding a frame: 10.0000000001 gives 10, while 10.5 gives 11. The cast relies on
  // ParseRunOptions having refused times beyond INT_MAX frames.
  if (options.seconds) return static_cast<int>(std::ceil(*options.seconds / kHeadlessFrameSeconds - 1e-9));
  return std::nullopt;
}

std::string RunOptionsUsage() {
  return "usage: craft [--headless] [--frames N | --seconds S] [--data DIR] [--persistent DIR]\n"
         "             [--input SCRIPT] [--screen WxH] [--screenshot FRAME:FILE.png]...\n"
         "             [--window WxH] [--audio-out FILE.wav] [--log-level info|warning|error]\n"
         "             [--render-every-frame]\n";
}

ParseResult ParseRunOptions(const std::vector<std::string>& args, RunOptions& out) {
  auto fail = [](std::string msg) { return ParseResult{false, std::move(msg)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      // Only the first = separates, so --data=a=b names the folder a=b.
      std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasInlineValue = true;
      }
    }
    // Moves i past a separate value, so call it once per option. The next argument is taken as it
    // stands, even if it begins with --. An inline value may be empty, as in --data=, which is why
    // the folder and file options test for that themselves.
    auto needValue = [&](std::string& v) -> bool {
      if (hasInlineValue) {
        v = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--render-every-frame") {
      out.renderEveryFrame = true;
    } else if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--frames") {
      std::string v;
      int n = 0;
      if (!needValue(v)) return fail("--frames needs a number of frames");
      if (!ParseInt(v, n) || n < 0) return fail("--frames: '" + v + "' is not a whole number of 0 or more");
      out.frames = n;
    } else if (arg == "--seconds") {
      std::string v;
      double s = 0;
      if (!needValue(v)) return fail("--seconds needs a number of seconds");
      if (!ParseDouble(v, s) || s < 0) return fail("--seconds: '" + v + "' is not a number of 0 or more");
      // The run counts frames in an int, as --frames does.
      if (std::ceil(s / kHeadlessFrameSeconds - 1e-9) > static_cast<double>(INT_MAX))
        return fail("--seconds: '" + v + "' is too long: at most " +
                    std::to_string(static_cast<long long>(INT_MAX * kHeadlessFrameSeconds)) + " seconds");
      out.seconds = s;
    } else if (arg == "--data") {
      if (!needValue(out.dataDir) || out.dataDir.empty()) return fail("--data needs a folder");
    } else if (arg == "--persistent") {
      if (!needValue(out.persistentDir) || out.persistentDir.empty()) return fail("--persistent needs a folder");
    } else if (arg == "--input") {
      if (!needValue(out.inputFile) || out.inputFile.empty()) return fail("--input needs a script file");
    } else if (arg == "--screen") {
      std::string v;
      if (!needValue(v)) return fail("--screen needs a size such as 1125x2436");
      int w = 0, h = 0;
      // ParseSize goes first because it fills w and h. Sides within its limit can still make too
      // large a screen: 16384x16384 is 268435456 pixels, four times the maximum in the message.
      if (!ParseSize(v, w, h) || !Screen::IsUsableSize(w, h))
        return fail("--screen: '" + v + "' is not a size such as 1125x2436 (1 to 16384 a side, at most 67108864 pixels)");
      out.screenWidth = w;
      out.screenHeight = h;
    } else if (arg == "--window") {
      std::string v;
      if (!needValue(v)) return fail("--window needs a size such as 450x975");
      int w = 0, h = 0;
      if (!ParseSize(v, w, h))
        return fail("--window: '" + v + "' is not a size such as 450x975 (1 to 16384 a side)");
      out.windowWidth = w;
      out.windowHeight = h;
    } else if (arg == "--audio-out") {
      if (!needValue(out.audioOut) || out.audioOut.empty()) return fail("--audio-out needs a WAV file");
    } else if (arg == "--screenshot") {
      std::string v;
      if (!needValue(v)) return fail("--screenshot needs FRAME:FILE.png");
      // The first colon ends the frame number, so the file name may contain more: 5:a:b.png is
      // frame 5 and a:b.png.
      std::size_t colon = v.find(':');
      int frame = 0;
      if (colon == std::string::npos || !ParseInt(v.substr(0, colon), frame) || frame < 1 ||
          colon + 1 >= v.size())
        return fail("--screenshot: '" + v + "' is not FRAME:FILE.png with a frame of 1 or more");
      out.screenshots.push_back({frame, v.substr(colon + 1)});
    } else if (arg == "--log-level") {
      std::string v;
      if (!needValue(v)) return fail("--log-level needs info, warning or error");
      if (v == "info")
        out.logLevel = LogLevel::Info;
      else if (v == "warning")
        out.logLevel = LogLevel::Warning;
      else if (v == "error")
        out.logLevel = LogLevel::Error;
      else
        return fail("--log-level: '" + v + "' is not info, warning or error");
    } else {
      // Quotes args[i], since arg has lost any inline value by now.
      return fail("unknown option '" + args[i] + "'");
    }
  }
  if (out.frames && out.seconds) return fail("--frames and --seconds can't be given together");
  // A run with no set end has no last frame and accepts any screenshot. With --frames 0 the last
  // frame is 0, so every screenshot is refused, as they start at 1.
  if (const std::optional<int> last = LastFrame(out))
    for (const RunOptions::Screenshot& shot : out.screenshots)
      if (shot.frame > *last)
        return fail("--screenshot: frame " + std::to_string(shot.frame) + " (" + shot.path +
                    ") comes after the run's last frame, " + std::to_string(*last));
  return {};
}

}  // namespace engine
