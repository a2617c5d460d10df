/*
 * Advances the animator by a random part of a second on enable, or does nothing without one.
 */
#include "support/motion/random_animator_time.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"

void RandomAnimatorTime::OnEnable() {
  if (engine::Animator* animator = GetComponent<engine::Animator>()) animator->Update(engine::Random::Range(0.0f, 1.0f));
}
