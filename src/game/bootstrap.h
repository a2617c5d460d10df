// Main: prepares the application when the first scene starts: sets up the
// publisher SDK, quiets the log in store installs, keeps itself across scene
// loads, sets the frame rate and loading priority and seeds the random
// generator from the real time since start.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

// How eagerly background loading runs (the engine loads on the main thread,
// so the value is kept for whoever reads it).
enum class ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };
ENGINE_ENUM(ThreadPriority, Low, BelowNormal, Normal, High)

class Main : public engine::Behaviour {
  ENGINE_COMPONENT(Main)
  ENGINE_FIELDS(Main, FIELD(onlyWarningsAndErrorLogOnAppStore), FIELD(targetFPS), FIELD(backgroundLoadingPriority))

 public:
  // Let only warnings and errors through the log in store installs.
  bool onlyWarningsAndErrorLogOnAppStore = true;
  int targetFPS = 60;
  ThreadPriority backgroundLoadingPriority = ThreadPriority::High;

  // The background-loading priority last set by a Main (Normal before any).
  static ThreadPriority currentBackgroundLoadingPriority;

  void Awake() override;
};
