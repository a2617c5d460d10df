/*
 * Animates one bar. Fill replaces any fill in progress, works out the duration and starts FillCR,
 * which resets the bar, plays a punch followed by the fill, waits for both and then shows the full
 * marker. The tweens are tied to this transform, so Reset and OnDisable can finish them early.
 */
#include "economy/rating_widget.h"

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/transform.h"

namespace Game {

// A rating of 0.5 at speed 2 returns 0.25 seconds; the opening punch and fillDelay come on top and
// are not counted.
float RatingWidget::Fill(float rating, bool instantaneous) {
  StopAllCoroutines();
  // A speed of 0 or less would never get there: fill at once.
  const float duration = instantaneous || fillSpeed <= 0.0f ? 0.0f : rating / fillSpeed;
  StartCoroutine(FillCR(rating, duration));
  return duration;
}

void RatingWidget::Reset() {
  // Completed before the bar is emptied, because finishing a fill writes its end amount.
  engine::Tweens::Complete(transform());
  if (filler) filler->set_fillAmount(0.0f);
  if (full) full->SetActive(false);
}

void RatingWidget::OnEnable() { Reset(); }

void RatingWidget::OnDisable() { engine::Tweens::Complete(transform()); }

engine::Routine RatingWidget::FillCR(float rating, float duration) {
  Reset();
  // The curve changes only what is drawn; the full marker below is decided by the raw rating.
  const float shown = visualCurve.length() > 0 ? visualCurve.Evaluate(rating) : rating;
  engine::Sequence sequence = engine::Tweens::Sequence();
  sequence.SetTarget(transform());
  sequence.Append(engine::Tweens::DOPunchScale(transform(), beforeFillPunchScale, beforeFillPunchScaleDuration,
                                               beforeFillPunchScaleVibrato, beforeFillPunchScaleElasticity));
  // The tween holds its own reference and checks it on every use, as the image may go while it
  // runs.
  engine::Ref<engine::Image> image = filler;
  sequence.Append(engine::Tweens::To([image] { return image ? image->fillAmount() : 0.0f; },
                                     [image](float v) {
                                       if (image) image->set_fillAmount(v);
                                     },
                                     shown, duration)
                      .SetDelay(duration > 0.0f ? fillDelay : 0.0f)
                      .SetEase(fillEase));
  while (sequence.IsPlaying() && duration > 0.0f) co_await engine::NextFrame{};
  if (rating >= 1.0f && full) {
    full->SetActive(true);
    if (duration > 0.0f)
      engine::Tweens::DOPunchScale(full->transform(), fullScalePunch, fullScalePunchDuration, fullScalePunchVibrato,
                                   fullScalePunchElasticity)
          .SetDelay(fullScalePunchDelay);
    OnFull.Raise();
  }
}

}  // namespace Game
