/*
 * Turns step scores into three values and a star count. Evaluate gathers the steps of each scoring
 * type, averages their scores and raises a resemblance or colour value that reaches its threshold
 * to 1. Each value that ends at 1 is worth one star. A null `steps` yields zeros and a logged
 * error per type.
 */
#include "economy/rating_evaluator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace Game {

float RatingEvaluator::minRessemblance = 0.51f;
float RatingEvaluator::minColorValueForVictory = 0.5f;

std::vector<Step*> RatingEvaluator::GetStepsFor(Steps* steps, ScoringType scoringType, bool showErrorOnEmpty) {
  std::vector<Step*> found;
  if (steps)
    for (const auto& step : steps->steps)
      if (step && step->scoringType == scoringType && step->GetScore() != -1) found.push_back(step.get());
  if (found.empty() && showErrorOnEmpty)
    engine::Debug::LogError(std::string("Cannot find ") + engine::EnumName(scoringType) +
                            " scoring type in steps of: " + (steps ? steps->gameObject()->name() : std::string("none")));
  return found;
}

float RatingEvaluator::GetAverageScoreValue(const std::vector<Step*>& steps) {
  if (steps.empty()) return 0.0f;
  float sum = 0.0f;
  for (Step* step : steps) sum += static_cast<float>(step->GetScore());
  // Rounded up before scaling: scores 50 and 51 average 50.5, become 51 and give 0.51, just enough
  // for the default resemblance threshold.
  const float average = std::ceil(sum / static_cast<float>(steps.size()));
  return std::clamp(average / 100.0f, 0.0f, 1.0f);
}

int RatingEvaluator::Evaluate(Steps* steps, float& ressemblanceValue, float& artValue, float& colorValue) {
  ressemblanceValue = GetAverageScoreValue(GetStepsFor(steps, ScoringType::Ressemblance, true));
  if (ressemblanceValue >= minRessemblance) ressemblanceValue = 1.0f;
  artValue = GetAverageScoreValue(GetStepsFor(steps, ScoringType::Art, true));
  colorValue = GetAverageScoreValue(GetStepsFor(steps, ScoringType::Color, true));
  if (colorValue >= minColorValueForVictory) colorValue = 1.0f;
  // Art has no threshold, so its star needs an average above 99: 99 and 100 give 99.5, rounded up
  // to 100, while colour is full from 50 by default.
  const int stars = (ressemblanceValue >= 1.0f ? 1 : 0) + (artValue >= 1.0f ? 1 : 0) + (colorValue >= 1.0f ? 1 : 0);
  engine::Debug::Log("Rating: " + std::to_string(stars) + " stars (resemblance " + std::to_string(ressemblanceValue) +
                     ", art " + std::to_string(artValue) + ", colour " + std::to_string(colorValue) + ")");
  return stars;
}

}  // namespace Game
