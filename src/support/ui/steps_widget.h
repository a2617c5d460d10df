// StepsWidget: the row of step dots on the playing screen. The UI manager
// builds it with InitWith and moves activeStep; the dots before it show done,
// the one at it under way, the rest to come.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "support/ui/step.h"

class StepsWidget : public engine::Behaviour {
  ENGINE_COMPONENT(StepsWidget)
  ENGINE_FIELDS(StepsWidget, FIELD(prefab), FIELD(activeStep), FIELD(bouncePunch), FIELD(bouncePunchDuration),
                FIELD(bouncePunchVibrato), FIELD(bouncePunchElasticity))

 public:
  engine::Ref<Step> prefab;
  // The dot under way; the number of dots once all are done.
  int activeStep = 0;
  engine::Vector3 bouncePunch{0.1f, 0.1f, 0.1f};
  float bouncePunchDuration = 0.25f;
  int bouncePunchVibrato = 5;
  float bouncePunchElasticity = 0.5f;

  // Replaces the dots by `numSteps` copies of the prefab.
  void InitWith(int numSteps);
  // Destroys every dot at once.
  void Clear();
  int GetNumSteps() const { return static_cast<int>(steps.size()); }
  // Punches the scale of one dot.
  void Bounce(int step);
  // The dots, in order (missing once destroyed elsewhere).
  const std::vector<engine::Ref<Step>>& GetSteps() const { return steps; }

  void OnEnable() override;
  void Update() override;

 private:
  std::vector<engine::Ref<Step>> steps;
  int lastActiveStep = -1;
};
