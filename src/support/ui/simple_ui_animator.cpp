/*
 * Slides a rect transform between its rest position and an offset one. Awake stores the rest
 * position, so it has to run before the first slide. Animate and ReverseAnimate give Slide the
 * same two ends in opposite order and record the direction, which the two isAnimating queries
 * combine with the tween engine's answer.
 */
#include "support/ui/simple_ui_animator.h"

#include "engine/anim/tweens.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"

void SimpleUIAnimator::Awake() {
  rectTransform = gameObject()->GetComponent<engine::RectTransform>();
  if (rectTransform) anchoredPosition = rectTransform->anchoredPosition();
  initialized = true;
}

void SimpleUIAnimator::OnEnable() {
  Animate(false);
  if (OnShow.HasListeners()) OnShow.Raise();
}

void SimpleUIAnimator::OnDisable() { Snap(); }

// Left with a distance of 250 gives (-250, 0): the element starts left of its rest position and
// slides right.
engine::Vector2 SimpleUIAnimator::GetStartOffset() const {
  engine::Vector2 dir = engine::Vec2::up;
  switch (appearZone) {
    case AppearZone::Top: dir = engine::Vec2::up; break;
    case AppearZone::Bottom: dir = engine::Vec2::down; break;
    case AppearZone::Left: dir = engine::Vec2::left; break;
    case AppearZone::Right: dir = engine::Vec2::right; break;
  }
  return dir * appearDistance;
}

void SimpleUIAnimator::Slide(const engine::Vector2& from, const engine::Vector2& to, bool noDelay) {
  if (!rectTransform) return;
  // A slide still running is finished first, so that two tweens do not fight over the position;
  // `from` then replaces the end value it left.
  engine::Tweens::Complete(rectTransform);
  rectTransform->set_anchoredPosition(from);
  engine::Tweens::DOAnchorPos(rectTransform, to, appearDuration)
      .SetEase(appearEase)
      .SetDelay(noDelay ? 0.0f : appearDelay)
      .SetUpdate(ignorePause);
}

void SimpleUIAnimator::Animate(bool noDelay) {
  Slide(anchoredPosition + GetStartOffset(), anchoredPosition, noDelay);
  animatingForward = true;
}

void SimpleUIAnimator::ReverseAnimate(bool noDelay) {
  Slide(anchoredPosition, anchoredPosition + GetStartOffset(), noDelay);
  animatingForward = false;
}

void SimpleUIAnimator::Snap() {
  if (rectTransform) engine::Tweens::Complete(rectTransform);
}

bool SimpleUIAnimator::isAnimating() const {
  return rectTransform && engine::Tweens::IsTweening(rectTransform) && animatingForward;
}

bool SimpleUIAnimator::isReverseAnimating() const {
  return rectTransform && engine::Tweens::IsTweening(rectTransform) && !animatingForward;
}
