// Runner: sets the engine up from the run options and drives the frame loop
// until the frame or time budget is spent or the game asks to quit.
#pragma once

#include <functional>

#include "engine/platform/options.h"

namespace engine {

class Runner {
 public:
  explicit Runner(RunOptions options);
  // Applies the folders, the log level and the clock, and loads the input
  // script. False when the script can't be used (the error is logged).
  bool Setup();
  // Runs frames; `boot` is called once before the first frame (it loads the
  // first scene). Returns the process exit code.
  int Run(const std::function<void()>& boot);

  int framesRun() const { return framesRun_; }

 private:
  RunOptions options_;
  int framesRun_ = 0;
};

}  // namespace engine
