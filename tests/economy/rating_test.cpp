// Rating: each criterion's value from its steps' scores, the stars, and the
// bars that fill to them.

#include <string>
#include <vector>

#include "economy/rating_evaluator.h"
#include "economy/rating_widget.h"
#include "economy_test.h"
#include "engine/ui/image.h"

using engine::LogLevel;
using Game::RatingEvaluator;
using Game::RatingWidget;
using Game::ScoringType;

namespace {

// A step that reports a fixed score.
class ScoredStep : public Game::Step {
  ENGINE_COMPONENT(ScoredStep)
 public:
  // A score of -1 is left out of a criterion's average, so a step whose score is never set drops
  // out instead of counting as 0.
  int score = -1;
  float GetProgression() override { return 1.0f; }
  int GetScore() override { return score; }
};

class RatingTest : public economy_test::EconomyTest {
 protected:
  // Builds a level's steps from criterion and score pairs, in the given order. The object's name,
  // "Level steps", is the one the evaluator quotes when it logs a missing criterion.
  Steps* Level(const std::vector<std::pair<ScoringType, int>>& scores) {
    auto* go = engine::GameObject::Create("Level steps");
    go->SetActive(false);
    auto* steps = go->AddComponent<Steps>();
    for (const auto& [type, score] : scores) {
      auto* step = engine::GameObject::Create("step")->AddComponent<ScoredStep>();
      step->scoringType = type;
      step->score = score;
      steps->steps.push_back(step);
    }
    return steps;
  }
};

TEST_F(RatingTest, EachCriterionTurnsItsScoresIntoAValueAndAStar) {
  using S = ScoringType;
  struct Row {
    std::vector<std::pair<ScoringType, int>> scores;
    float ressemblance, art, color;
    int stars;
  };
  // The first two rows sit on either side of each star's limit: Ressemblance needs more than 50,
  // Art needs 100 and Color needs 50. A criterion that earns its star reads 1.0 whatever its
  // score, while one that misses keeps its score over 100, as 49 gives 0.49. In the third row
  // Ressemblance 40 and 62 average 51, just enough.
  const std::vector<Row> rows = {
      {{{S::Ressemblance, 51}, {S::Art, 100}, {S::Color, 50}}, 1.0f, 1.0f, 1.0f, 3},
      {{{S::Ressemblance, 50}, {S::Art, 99}, {S::Color, 49}}, 0.5f, 0.99f, 0.49f, 0},
      // Art 100 and 99 average 99.5, rounded up to 100.
      {{{S::Ressemblance, 40}, {S::Ressemblance, 62}, {S::Art, 100}, {S::Art, 99}, {S::Color, 0}}, 1.0f, 1.0f, 0.0f, 2},
      // A score of -1 counts neither in the sum nor in the count; None is never rated.
      {{{S::Ressemblance, 30}, {S::Ressemblance, -1}, {S::Art, -1}, {S::Art, 100}, {S::Color, 100}, {S::None, 0}},
       0.3f, 1.0f, 1.0f, 2},
  };
  for (const Row& row : rows) {
    // Ratings lie between 0 and 1, so a criterion that Evaluate failed to write would still show
    // -1 and fail the row.
    float r = -1, a = -1, c = -1;
    const int stars = RatingEvaluator::Evaluate(Level(row.scores), r, a, c);
    EXPECT_EQ(stars, row.stars);
    EXPECT_FLOAT_EQ(r, row.ressemblance);
    EXPECT_FLOAT_EQ(a, row.art);
    EXPECT_FLOAT_EQ(c, row.color);
  }
  // Rows three and four hold a Color score of 0 and some unrated steps. Neither is an error as
  // long as the criterion has one rated step.
  EXPECT_EQ(Count(LogLevel::Error), 0);
  EXPECT_TRUE(Logged(LogLevel::Info, "Rating: 3 stars"));
}

TEST_F(RatingTest, ACriterionWithoutRatedStepsLogsOnceAndGivesNoStar) {
  float r, a, c;
  // No step carries Art here. Evaluate still has to write a, which has no starting value, and the
  // other two criteria earn their stars as usual.
  const int stars = RatingEvaluator::Evaluate(Level({{ScoringType::Ressemblance, 80}, {ScoringType::Color, 90}}), r, a, c);
  EXPECT_EQ(stars, 2);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "Cannot find Art scoring type in steps of: Level steps"));
}

class RatingWidgetTest : public economy_test::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    auto* go = engine::GameObject::Create("Bar");
    // Kept inactive until filler and full are assigned, so the widget has both by the time it
    // wakes.
    go->SetActive(false);
    widget = go->AddComponent<RatingWidget>();
    widget->filler = engine::GameObject::Create("Filler")->AddComponent<engine::Image>();
    widget->full = engine::GameObject::Create("Full");
    go->SetActive(true);
    RatingWidget::OnFull.Add([this] { ++fulls; }, widget);
  }
  RatingWidget* widget = nullptr;
  int fulls = 0;
};

TEST_F(RatingWidgetTest, AnAnimatedFillLastsRatingOverSpeed) {
  // The returned duration is the rating divided by fillSpeed, 0.3 s here at the default speed, so
  // a fuller bar takes longer.
  EXPECT_FLOAT_EQ(widget->Fill(0.3f, false), 0.3f);
  StepSeconds(0.2);
  EXPECT_LT(widget->filler->fillAmount(), 0.3f);
  // 0.8 s have now passed, well beyond the 0.3 s fill. A bar that isn't full must neither show the
  // full object nor raise OnFull.
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(widget->filler->fillAmount(), 0.3f);
  EXPECT_FALSE(widget->full->activeSelf());
  EXPECT_EQ(fulls, 0);
}

TEST_F(RatingWidgetTest, AnInstantFullFillShowsFullAtOnceAndReachesItsValueAfterThePunch) {
  // The return value is 0 although the filler only reaches 1.0 during the next 0.3 s. OnFull and
  // the full object don't wait for that.
  EXPECT_EQ(widget->Fill(1.0f, true), 0.0f);
  EXPECT_TRUE(widget->full->activeSelf());
  EXPECT_EQ(fulls, 1);
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(widget->filler->fillAmount(), 1.0f);
}

TEST_F(RatingWidgetTest, ASecondFillStopsTheFirstAndASpeedOfZeroFillsAtOnce) {
  widget->Fill(1.0f, false);
  StepSeconds(0.2);
  // A speed of zero can't be used as a divisor, so it means an immediate fill with a duration of
  // 0.
  widget->fillSpeed = 0.0f;
  EXPECT_EQ(widget->Fill(1.0f, false), 0.0f);
  // The first fill was 0.2 s into its run. Two more seconds would let it finish if it were still
  // alive, and fulls would then be 2.
  StepSeconds(2.0);
  EXPECT_EQ(fulls, 1);
  EXPECT_FLOAT_EQ(widget->filler->fillAmount(), 1.0f);
}

}  // namespace
