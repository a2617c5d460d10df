// Pause: the one switch that stops game time. Pauses nest: the first one
// saves the time scale (and, once per run, the physics step) and sets both to
// 0; the last resume restores them. Code calls DoPause; a scene object that
// carries an enabled Pause keeps the game paused while it stays enabled.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"

class Pause : public engine::Behaviour {
  ENGINE_COMPONENT(Pause)

 public:
  static int pauseCount;
  static float timeScaleAtPause;
  // The physics step saved by the first pause of the run; -1 before it.
  static float defaultFixedDeltaTime;
  // True when the game becomes paused, false when it runs again.
  static engine::Event<bool> OnPaused;

  // One pause (true) or one resume (false). A resume while nothing is paused
  // is logged as a warning and ignored, so the count never goes below 0.
  static void DoPause(bool pause);
  static bool isPaused() { return pauseCount > 0; }

  // Tests: back to the state of a fresh run (nothing paused, nothing saved).
  static void ResetForTests();

  void OnEnable() override;
  void OnDisable() override;
};
