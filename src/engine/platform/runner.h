// Runner: sets the engine up from the run options and drives the frame loop
// until the frame or time budget is spent or the game asks to quit.
#pragma once

#include <functional>
#include <memory>

#include "engine/platform/options.h"

namespace engine {

class Window;

class Runner {
 public:
  explicit Runner(RunOptions options);
  ~Runner();
  // Applies the folders, the log level and the clock, and loads the input
  // script. False when the script can't be used (the error is logged).
  bool Setup();
  // Runs frames; `boot` is called once before the first frame (it loads the
  // first scene). Returns the process exit code.
  int Run(const std::function<void()>& boot);

  int framesRun() const { return framesRun_; }
  // A desktop window is open (no --headless and a display was found).
  bool windowed() const { return window_ != nullptr; }

 private:
  // Opens the window unless headless; says at info level when there is no display.
  void OpenWindow();
  // Closes the window and lets SDL2 go (the controller too).
  void CloseWindow();
  // Waits for the next frame's time on the real clock (the target frame rate).
  void PaceFrame();
  // Handles the window's events; false when the run ends (a quit, or the
  // real seconds of --seconds are over).
  bool WindowFrameBegins();
  // While the window is minimised the game is suspended, as a phone app in
  // the background: waits a little for the window's events and says true.
  bool Suspended();

  RunOptions options_;
  std::unique_ptr<Window> window_;
  double nextFrameAt_ = -1.0;
  double startedAt_ = -1.0;
  int framesRun_ = 0;
};

}  // namespace engine
