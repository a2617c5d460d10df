/*
 * Boils a step down to one flag, set by a tap or by elapsed game time, that takes the progress
 * from 0 straight to 1.
 */
#include "game/step_placeholder.h"

#include "engine/core/time.h"
#include "engine/input/input.h"

namespace Game {

void PlaceholderStep::InitWith(Level* newLevel, const Level::Override* newOverride, engine::GameObject* newRoot) {
  Step::InitWith(newLevel, newOverride, newRoot);
  done = false;
  // Restarts the countdown on a replay too.
  startTime = engine::Time::time();
}

void PlaceholderStep::Update() {
  if (done || complete) return;
  if (completeOnTap && engine::Input::GetMouseButtonDown(0)) done = true;
  if (completeAfter > 0.0f && engine::Time::time() - startTime >= completeAfter) done = true;
}

}  // namespace Game
