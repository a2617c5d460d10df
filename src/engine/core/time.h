// Time: the frame clock game code reads (scaled and unscaled deltas and
// totals, the time scale and the physics step), driven by the frame loop. A
// simulated clock advances by a fixed frame time in headless runs; a real
// clock measures the wall time between frames in windowed runs. The UTC wall
// clock is injectable so that tests can move the date.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Time {
 public:
  using UtcClock = std::chrono::system_clock;

  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float unscaledTime();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static float timeSinceLevelLoad();
  static float fixedTime();
  static float fixedUnscaledTime();
  static int frameCount();

  static float timeScale();
  // Negative or non-finite scales are refused with a logged error.
  static void set_timeScale(float scale);
  static float fixedDeltaTime();
  // A step of 0 (or less) stops physics steps; non-finite values are refused.
  static void set_fixedDeltaTime(float step);
  // The largest scaled time one frame may advance (and so the physics catch-up).
  static float maximumDeltaTime();
  static void set_maximumDeltaTime(float value);
  // True while FixedUpdate runs; deltaTime then reads fixedDeltaTime.
  static bool inFixedTimeStep();

  // The UTC wall clock (offline earnings, day unlocks). Tests may replace it.
  static UtcClock::time_point UtcNow();
  static void SetUtcNowProvider(std::function<UtcClock::time_point()> provider);

  // --- driven by the frame loop ---
  // Simulated clock: every frame advances by this many real seconds.
  static void UseSimulatedClock(double frameSeconds);
  // Real clock: frames measure the steady clock.
  static void UseRealClock();
  static bool simulated();
  static double simulatedFrameSeconds();
  // Starts a frame: measures (or simulates) the real time since the last
  // frame and advances the scaled and unscaled clocks.
  static void BeginFrame();
  // Advances the clocks by an explicit unscaled delta (tests and the runner).
  static void AdvanceFrame(double unscaledSeconds);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void MarkLevelLoaded();
  // Restores every default (a fresh process state).
  static void Reset();
};

}  // namespace engine
