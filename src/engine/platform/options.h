// The command line of the game: parsed into settings, with a clear message
// for an unknown or malformed option.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {

// The simulated frame time of headless runs (60 frames a second).
constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

struct RunOptions {
  bool headless = false;
  std::optional<int> frames;
  std::optional<double> seconds;
  std::string dataDir;        // read-only data folder; empty = default
  std::string persistentDir;  // persistent folder; empty = default
  std::string inputFile;      // scripted input to replay; empty = none
  int screenWidth = 0;        // headless screen size; 0 = default
  int screenHeight = 0;
  struct Screenshot {
    int frame;
    std::string path;
  };
  std::vector<Screenshot> screenshots;  // what the screen shows at given frames
  int windowWidth = 0;        // desktop window size; 0 = fit 90 % of the display height
  int windowHeight = 0;
  std::string audioOut;       // write the mixed sound to this WAV file; empty = don't
  bool renderEveryFrame = false;        // headless: draw the screen every frame (for measuring)
  LogLevel logLevel = LogLevel::Info;
  bool help = false;
};

struct ParseResult {
  bool ok = true;
  std::string error;  // what is wrong, when not ok
};

// The number of frames a run makes, when --frames or --seconds fixes it.
std::optional<int> LastFrame(const RunOptions& options);

// Parses argv (without the program name).
ParseResult ParseRunOptions(const std::vector<std::string>& args, RunOptions& out);
std::string RunOptionsUsage();

}  // namespace engine
