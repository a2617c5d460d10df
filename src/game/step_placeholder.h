// Game::PlaceholderStep: a stand-in crafting step for levels whose real
// steps are not built yet. It completes on a tap, or by itself after a set
// time so that a run without input still reaches the end, and then moves on.
#pragma once

#include "engine/data/fields.h"
#include "game/step.h"

namespace Game {

class PlaceholderStep : public Step {
  ENGINE_COMPONENT(PlaceholderStep)
  ENGINE_FIELDS(PlaceholderStep, FIELD_BASE(Step), FIELD(completeOnTap), FIELD(completeAfter), FIELD(score))

 public:
  // A tap anywhere completes the step.
  bool completeOnTap = true;
  // Seconds of game time after which the step completes by itself; 0 or
  // less: only a tap does.
  float completeAfter = 3.0f;
  // The score it reports once done (-1: not rated).
  int score = 100;

  PlaceholderStep() { autoMoveToNextStepDelay = 0.25f; }
  PlaceholderStep(const PlaceholderStep& other) = default;

  void InitWith(Level* level, const Level::Override* levelOverride, engine::GameObject* root) override;
  float GetProgression() override { return done ? 1.0f : 0.0f; }
  int GetScore() override { return done ? score : -1; }
  bool GoesAutomaticallyToNextStep() override { return true; }
  void Update() override;

 private:
  bool done = false;
  float startTime = 0.0f;
};

}  // namespace Game
