// Game::RatingWidget: one animated bar of the end-of-level screen; it fills
// to a criterion's rating after a scale punch and shows its "full" marker.
#pragma once

#include "engine/anim/ease.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/vector.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"
#include "engine/ui/image.h"

namespace Game {

class RatingWidget : public engine::Behaviour {
  ENGINE_COMPONENT(RatingWidget)
  ENGINE_FIELDS(RatingWidget, FIELD(filler), FIELD(fillDelay), FIELD(fillSpeed), FIELD(fillEase), FIELD(visualCurve),
                FIELD(beforeFillPunchScale), FIELD(beforeFillPunchScaleDuration), FIELD(beforeFillPunchScaleVibrato),
                FIELD(beforeFillPunchScaleElasticity), FIELD(fullScalePunch), FIELD(fullScalePunchDuration),
                FIELD(fullScalePunchVibrato), FIELD(fullScalePunchElasticity), FIELD(fullScalePunchDelay),
                FIELD(full))

 public:
  engine::Ref<engine::Image> filler;
  float fillDelay = 0.1f;
  // Rating units per second; 0 or less fills at once.
  float fillSpeed = 1.0f;
  engine::Ease fillEase = engine::Ease::OutQuad;
  // Rating (0..1) to fill amount; without keys the rating shows as it is.
  engine::AnimationCurve visualCurve;
  engine::Vector3 beforeFillPunchScale{0.5f, 0.5f, 0.5f};
  float beforeFillPunchScaleDuration = 0.25f;
  int beforeFillPunchScaleVibrato = 5;
  float beforeFillPunchScaleElasticity = 1.0f;
  engine::Vector3 fullScalePunch{0.4f, 0.4f, 0.4f};
  float fullScalePunchDuration = 0.3f;
  int fullScalePunchVibrato = 5;
  float fullScalePunchElasticity = 1.0f;
  float fullScalePunchDelay = 0.0f;
  engine::Ref<engine::GameObject> full;

  static inline engine::Event<> OnFull;

  RatingWidget() = default;
  RatingWidget(const RatingWidget& other) = default;

  // Starts the fill and returns how long it lasts (0 when instantaneous).
  float Fill(float rating, bool instantaneous);
  void Reset();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine FillCR(float rating, float duration);
};

}  // namespace Game
