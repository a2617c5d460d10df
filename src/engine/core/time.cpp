/*
 * Keeps the frame clock in one shared TimeState that the static methods read and write. The frame
 * loop moves it on through BeginFrame or AdvanceFrame, and brackets each physics step with
 * BeginFixedStep and EndFixedStep. Between those two calls the delta and total getters switch to
 * the fixed clock, so the same game code works in both loops.
 */
#include "engine/core/time.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

struct TimeState {
  double delta = 0.0;
  double unscaledDelta = 0.0;
  double time = 0.0;
  double unscaledTime = 0.0;
  double realtime = 0.0;
  double levelLoadTime = 0.0;
  double fixedTime = 0.0;
  double fixedUnscaledTime = 0.0;
  int frameCount = 0;
  float timeScale = 1.0f;
  float fixedDelta = 0.02f;
  float maximumDelta = 1.0f / 3.0f;
  bool inFixed = false;
  bool simulated = true;
  double simulatedFrame = 1.0 / 60.0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastFrame = start;
  std::function<Time::UtcClock::time_point()> utcNow;
};

// Built on first use, which is also when the real-time start point is taken.
TimeState& S() {
  static TimeState state;
  return state;
}

}  // namespace

float Time::deltaTime() { return S().inFixed ? S().fixedDelta : static_cast<float>(S().delta); }
float Time::unscaledDeltaTime() {
  return S().inFixed ? S().fixedDelta : static_cast<float>(S().unscaledDelta);
}
float Time::time() { return static_cast<float>(S().inFixed ? S().fixedTime : S().time); }
float Time::unscaledTime() {
  return static_cast<float>(S().inFixed ? S().fixedUnscaledTime : S().unscaledTime);
}
// Totals are summed as doubles, because a float grows coarse in long sessions: from 131072 seconds
// (about 36 hours) its steps are 1/64 second.
double Time::timeAsDouble() { return S().inFixed ? S().fixedTime : S().time; }
double Time::unscaledTimeAsDouble() { return S().inFixed ? S().fixedUnscaledTime : S().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
// The simulated clock stands still within a frame; the real one moves on between two calls.
double Time::realtimeSinceStartupAsDouble() {
  if (S().simulated) return S().realtime;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - S().start).count();
}
// Measured on the frame clock even inside a physics step.
float Time::timeSinceLevelLoad() { return static_cast<float>(S().time - S().levelLoadTime); }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
float Time::fixedUnscaledTime() { return static_cast<float>(S().fixedUnscaledTime); }
int Time::frameCount() { return S().frameCount; }
float Time::timeScale() { return S().timeScale; }

void Time::set_timeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    Debug::LogError("Time.timeScale must be a finite value of 0 or more, got " + std::to_string(scale));
    return;
  }
  S().timeScale = scale;
}

float Time::fixedDeltaTime() { return S().fixedDelta; }

void Time::set_fixedDeltaTime(float step) {
  if (!std::isfinite(step)) {
    Debug::LogError("Time.fixedDeltaTime must be finite");
    return;
  }
  // A step of 0 makes World::RunPhysicsSteps return early, so a negative one is stored as 0.
  S().fixedDelta = step < 0.0f ? 0.0f : step;
}

float Time::maximumDeltaTime() { return S().maximumDelta; }
// Zero, negative and non-finite values are ignored without a log, which keeps the cap in
// AdvanceFrame positive.
void Time::set_maximumDeltaTime(float value) {
  if (std::isfinite(value) && value > 0.0f) S().maximumDelta = value;
}
bool Time::inFixedTimeStep() { return S().inFixed; }

Time::UtcClock::time_point Time::UtcNow() {
  if (S().utcNow) return S().utcNow();
  return UtcClock::now();
}

// An empty provider brings the system clock back.
void Time::SetUtcNowProvider(std::function<UtcClock::time_point()> provider) {
  S().utcNow = std::move(provider);
}

void Time::UseSimulatedClock(double frameSeconds) {
  S().simulated = true;
  S().simulatedFrame = frameSeconds > 0.0 ? frameSeconds : 1.0 / 60.0;
}

void Time::UseRealClock() {
  S().simulated = false;
  // Restarts the measurement, so the first real frame does not count the time spent on the
  // simulated clock.
  S().lastFrame = std::chrono::steady_clock::now();
}

bool Time::simulated() { return S().simulated; }
double Time::simulatedFrameSeconds() { return S().simulatedFrame; }

void Time::BeginFrame() {
  if (S().simulated) {
    AdvanceFrame(S().simulatedFrame);
    return;
  }
  auto now = std::chrono::steady_clock::now();
  double dt = std::chrono::duration<double>(now - S().lastFrame).count();
  S().lastFrame = now;
  AdvanceFrame(dt);
}

void Time::AdvanceFrame(double unscaledSeconds) {
  TimeState& s = S();
  // Written as a negated test so that NaN, like a negative delta, becomes 0.
  if (!(unscaledSeconds >= 0.0)) unscaledSeconds = 0.0;
  s.frameCount += 1;
  s.realtime += unscaledSeconds;
  double unscaled = unscaledSeconds;
  double scaled = unscaled * s.timeScale;
  // The cap limits scaled time alone: a 1 second hitch at scale 1 adds 1/3 second to time and the
  // full second to unscaledTime.
  if (scaled > s.maximumDelta) scaled = s.maximumDelta;
  s.unscaledDelta = unscaled;
  s.delta = scaled;
  s.unscaledTime += unscaled;
  s.time += scaled;
}

void Time::BeginFixedStep() {
  TimeState& s = S();
  s.fixedTime += s.fixedDelta;
  // At scale 0.5 a 0.02 step stands for 0.04 unscaled seconds. Scale 0 adds nothing, which avoids
  // a division by zero.
  s.fixedUnscaledTime += s.timeScale > 0.0f ? s.fixedDelta / s.timeScale : 0.0;
  s.inFixed = true;
}

void Time::EndFixedStep() { S().inFixed = false; }
void Time::MarkLevelLoaded() { S().levelLoadTime = S().time; }

// Replaces the whole state, so the start point is taken anew and a UTC provider is dropped.
void Time::Reset() { S() = TimeState{}; }

}  // namespace engine
