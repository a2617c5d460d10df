// Game::RatingEvaluator: rates the finished item on resemblance, art and
// colour from the scores its steps report, and gives zero to three stars.
#pragma once

#include <vector>

#include "game/step.h"
#include "game/steps.h"

namespace Game {

class RatingEvaluator {
 public:
  // A resemblance (colour) value at or above it counts as full.
  static float minRessemblance;
  static float minColorValueForVictory;

  // The stars, 0 to 3, and the three values (0..1) the bars show.
  static int Evaluate(Steps* steps, float& ressemblanceValue, float& artValue, float& colorValue);
  // The steps of that scoring type whose score is not -1, in list order.
  static std::vector<Step*> GetStepsFor(Steps* steps, ScoringType scoringType, bool showErrorOnEmpty);
  // The rounded-up average score over 100, clamped to 0..1; 0 when empty.
  static float GetAverageScoreValue(const std::vector<Step*>& steps);
};

}  // namespace Game
