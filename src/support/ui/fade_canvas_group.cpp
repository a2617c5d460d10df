/*
 * Runs the fade as a coroutine that OnEnable starts and OnDisable stops. Both a fade that runs to
 * its end and OnDisable leave the group at endAlpha.
 */
#include "support/ui/fade_canvas_group.h"

#include "engine/core/math/mathf.h"
#include "engine/core/time.h"

void FadeCanvasGroup::OnEnable() {
  if (canvasGroup) fade = StartCoroutine(FadeCR());
}

void FadeCanvasGroup::OnDisable() {
  StopCoroutine(fade);
  if (canvasGroup) canvasGroup->set_alpha(endAlpha);
}

engine::Routine FadeCanvasGroup::FadeCR() {
  canvasGroup->set_alpha(startAlpha);
  if (delay > 0.0f) co_await engine::WaitForSeconds(delay);
  float elapsed = 0.0f;
  // With a duration of 0 or less the loop is skipped, so nothing divides by zero and endAlpha
  // follows the delay directly.
  while (elapsed <= duration && duration > 0.0f) {
    if (!canvasGroup) co_return;
    canvasGroup->set_alpha(engine::Mathf::Lerp(startAlpha, endAlpha, engine::Mathf::Clamp01(elapsed / duration)));
    co_await engine::NextFrame{};
    elapsed += engine::Time::deltaTime();
  }
  if (canvasGroup) canvasGroup->set_alpha(endAlpha);
}
