/*
 * Punches the scale on enable, first completing a running tween so that punches do not start from
 * a half-finished scale.
 */
#include "support/motion/bounce_on_enable.h"

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"

void BounceOnEnable::OnEnable() {
  engine::Tweens::Complete(transform());
  engine::Tweens::DOPunchScale(transform(), bounce, duration, vibrato, elasticity).SetDelay(delay);
}

void BounceOnEnable::OnDisable() { engine::Tweens::Complete(transform()); }
