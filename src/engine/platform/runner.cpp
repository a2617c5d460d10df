/*
 * Takes a run from its options to its exit code. Setup comes before Run, because it decides
 * whether there is a window, and that picks the clock, the way the run is limited and whether
 * frames are presented and paced. Each full pass of Run's loop handles window events, advances the
 * world by one frame, presents it and takes the screenshots due. Both a spent budget and a quit
 * lead to the same shutdown below the loop.
 */
#include "engine/platform/runner.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/audio_output.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/input/input.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/screen.h"
#include "engine/render/screenshots.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/window.h"

namespace engine {

Runner::Runner(RunOptions options) : options_(std::move(options)) {}
Runner::~Runner() = default;

bool Runner::Setup() {
  Log::SetMinimumLevel(options_.logLevel);
  if (!options_.dataDir.empty()) Application::set_streamingAssetsPath(options_.dataDir);
  if (!options_.persistentDir.empty()) Application::set_persistentDataPath(options_.persistentDir);
  // This precedes OpenWindow because a default-sized window takes its shape from the screen. A
  // width of 0 keeps the screen's size as it is.
  if (options_.screenWidth > 0 && !Screen::SetResolution(options_.screenWidth, options_.screenHeight)) return false;
  // A window plays on the real clock; headless runs on a simulated one.
  OpenWindow();
  // window_ is null both for --headless and when no display was found, so both cases get the
  // simulated clock.
  if (window_)
    Time::UseRealClock();
  else
    Time::UseSimulatedClock(kHeadlessFrameSeconds);
  AudioOutput::Start({.tryDevice = window_ != nullptr, .capturePath = options_.audioOut});
  if (!options_.inputFile.empty()) {
    auto script = ScriptedInput::LoadFile(options_.inputFile);
    if (!script) return false;
    Input::AddSource(script);
  }
  return true;
}

int Runner::Run(const std::function<void()>& boot) {
  World& world = World::Get();
  // Quitting, losing focus and pausing keep the player's progress on disk.
  world.onApplicationQuit.Add([] { PlayerPrefs::Save(); });
  world.onApplicationFocus.Add([](bool focused) {
    if (!focused) PlayerPrefs::Save();
  });
  world.onApplicationPause.Add([](bool paused) {
    if (paused) PlayerPrefs::Save();
  });
  if (boot) boot();
  // A negative budget means no frame limit.
  long long budget = LastFrame(options_).value_or(-1);
  // In a window, --seconds counts real seconds.
  if (window_ && options_.seconds) budget = -1;
  // A headless run draws the screen only on frames whose picture is read.
  RenderPipeline::set_drawScreenEveryFrame(window_ != nullptr || options_.renderEveryFrame);
  while (budget < 0 || framesRun_ < budget) {
    if (window_ && !WindowFrameBegins()) break;
    // No frame is run or counted while minimised, but the next pass pumps events again, so
    // restoring or closing the window still works.
    if (Suspended()) continue;
    // framesRun_ counts finished frames, so a shot of frame 1 must be requested while the count is
    // still 0.
    for (const RunOptions::Screenshot& shot : options_.screenshots)
      if (shot.frame == framesRun_ + 1) RenderPipeline::DrawScreenNextFrame();
    world.Frame();
    ++framesRun_;
    if (window_) {
      window_->Present();
      PaceFrame();
    }
    for (const RunOptions::Screenshot& shot : options_.screenshots)
      if (shot.frame == framesRun_ && Screenshots::Capture(shot.path))
        Debug::Log("Screenshot of frame " + std::to_string(shot.frame) + " written to " + shot.path);
    // Tested after the captures, so the frame in which the game quits can still be saved.
    if (Application::quitRequested()) break;
  }
  Application::set_isQuitting(true);
  world.SendApplicationQuit();
  AudioOutput::Shutdown();
  CloseWindow();
  // A screenshot asked for a frame the run never reached (it quit early).
  bool missed = false;
  for (const RunOptions::Screenshot& shot : options_.screenshots)
    if (shot.frame > framesRun_) {
      Debug::LogWarning("Screenshot of frame " + std::to_string(shot.frame) + " not written to " + shot.path +
                        ": the run ended after frame " + std::to_string(framesRun_));
      missed = true;
    }
  const int code = Application::quitRequested() ? Application::quitExitCode() : 0;
  // A non-zero exit code from the game wins; 2 reports a missed screenshot only when that code is
  // 0.
  return code == 0 && missed ? 2 : code;
}

}  // namespace engine
