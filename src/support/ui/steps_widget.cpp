/*
 * Builds a row of dots and keeps their pictures in line with activeStep. Update repaints the row
 * only when activeStep differs from lastActiveStep, so a caller just sets activeStep and the
 * change shows at the next Update. InitWith and OnEnable set lastActiveStep to -1 to force a
 * repaint.
 */
#include "support/ui/steps_widget.h"

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

void Step::SetState(State state) {
  if (!image) return;
  switch (state) {
    case State::Active: image->set_sprite(activeSprite.get()); break;
    case State::Coming: image->set_sprite(comingSprite.get()); break;
    default: image->set_sprite(validatedSprite.get()); break;
  }
}

void StepsWidget::InitWith(int numSteps) {
  Clear();
  if (!prefab) return;
  for (int i = 0; i < numSteps; ++i) {
    engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), transform());
    if (!copy) continue;
    copy->transform()->set_localScale(engine::Vector3{1.0f, 1.0f, 1.0f});
    steps.emplace_back(copy->GetComponent<Step>());
  }
  // Rebuilt dots show the current step at the next frame, even when
  // activeStep did not change since the last row.
  lastActiveStep = -1;
}

void StepsWidget::Clear() {
  for (engine::Ref<Step>& step : steps)
    if (step) engine::Object::DestroyImmediate(step->gameObject());
  steps.clear();
}

void StepsWidget::Bounce(int step) {
  // An index outside the row, or a dot destroyed elsewhere, is ignored.
  if (step < 0 || step >= GetNumSteps() || !steps[static_cast<std::size_t>(step)]) return;
  engine::Tweens::DOPunchScale(steps[static_cast<std::size_t>(step)]->transform(), bouncePunch, bouncePunchDuration,
                               bouncePunchVibrato, bouncePunchElasticity);
}

void StepsWidget::OnEnable() { lastActiveStep = -1; }

void StepsWidget::Update() {
  // While the row is empty lastActiveStep is left alone, so the change is still pending once dots
  // exist.
  if (activeStep == lastActiveStep || steps.empty()) return;
  for (int i = 0; i < GetNumSteps(); ++i) {
    Step* dot = steps[static_cast<std::size_t>(i)].get();
    if (!dot) continue;
    // With 4 dots and activeStep 2, dots 0 and 1 are done, 2 is active and 3 is to come;
    // activeStep 4 shows all of them done.
    dot->SetState(i < activeStep ? Step::State::Validated
                                 : i == activeStep ? Step::State::Active : Step::State::Coming);
  }
  lastActiveStep = activeStep;
}
