/*
 * Counts nested pauses in static state shared by all callers, and changes engine time only when
 * the count goes from 0 to 1 or back to 0.
 */
#include "support/pause/pause.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

int Pause::pauseCount = 0;
float Pause::timeScaleAtPause = 0.0f;
float Pause::defaultFixedDeltaTime = -1.0f;
engine::Event<bool> Pause::OnPaused;

void Pause::DoPause(bool pause) {
  if (!pause && pauseCount <= 0) {
    engine::Debug::LogWarning("Pause: resume without a matching pause ignored");
    return;
  }
  pauseCount += pause ? 1 : -1;
  if (pause && pauseCount == 1) {
    // The step is saved once, while the time scale is saved at each outermost pause, so a scale of
    // 0.5 comes back as 0.5.
    if (defaultFixedDeltaTime <= -1.0f) defaultFixedDeltaTime = engine::Time::fixedDeltaTime();
    timeScaleAtPause = engine::Time::timeScale();
    engine::Time::set_timeScale(0.0f);
    engine::Time::set_fixedDeltaTime(0.0f);
    // Raised last, so listeners already see the stopped time and the new count.
    OnPaused.Raise(true);
  } else if (!pause && pauseCount == 0) {
    engine::Time::set_timeScale(timeScaleAtPause);
    engine::Time::set_fixedDeltaTime(defaultFixedDeltaTime);
    OnPaused.Raise(false);
  }
}

void Pause::ResetForTests() {
  pauseCount = 0;
  timeScaleAtPause = 0.0f;
  defaultFixedDeltaTime = -1.0f;
  OnPaused.Clear();
}

void Pause::OnEnable() { DoPause(true); }
void Pause::OnDisable() { DoPause(false); }
