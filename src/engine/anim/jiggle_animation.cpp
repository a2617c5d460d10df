/*
 * Runs a damped spring on one number, x_, and writes it to a transform as offsets from a stored
 * rest pose. StartJiggle kicks the velocity, Update steps the spring, and Apply builds scale and
 * rotation afresh from the rest pose, so errors do not pile up.
 */
#include "engine/anim/jiggle_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/mathf.h"
#include "engine/core/time.h"

namespace engine {

void JiggleAnimation::Awake() {
  if (!initialised_) Reinitialize();
}

void JiggleAnimation::set_animatedTransform(Transform* t) {
  if (t == transform()) t = nullptr;
  if (t == target_.get()) return;
  Rest();
  target_ = t;
}

void JiggleAnimation::Rest() {
  // Only a running jiggle is written back, so a pose that other code set while the spring was
  // still is left alone.
  if (jiggling_ && initialised_) {
    x_ = v_ = 0.0f;
    Apply();
  }
  x_ = v_ = 0.0f;
  jiggling_ = false;
}

void JiggleAnimation::Reinitialize() {
  Rest();
  Transform* t = animatedTransform();
  initialised_ = t;
  if (!t) return;
  restScale_ = t->localScale();
  restRotation_ = t->localRotation();
}

void JiggleAnimation::StartJiggle(float strength) {
  // A target changed since the last rest pose was taken gets its own pose stored here, before the
  // spring moves it.
  if (!initialised_ || initialised_.get() != animatedTransform()) Reinitialize();
  // A push of the spring's velocity: the first swing reaches about `strength`.
  const float omega = 2.0f * Mathf::PI * std::max(frequency, 0.01f);
  v_ += strength * omega;
  jiggling_ = true;
}

void JiggleAnimation::Update() { Step(Time::deltaTime()); }

void JiggleAnimation::OnDisable() { Rest(); }

void JiggleAnimation::Step(float dt) {
  if (!jiggling_ || !(dt > 0.0f) || !std::isfinite(dt)) return;
  if (!initialised_) {
    jiggling_ = false;
    return;
  }
  const float omega = 2.0f * Mathf::PI * std::max(frequency, 0.01f);
  const float k = omega * omega;
  const float c = 2.0f * std::clamp(damping, 0.0f, 1.0f) * omega;
  // Semi-implicit Euler in steps of at most 1/240 s stays stable at any frame rate.
  const int steps = std::min(1000, static_cast<int>(std::ceil(dt * 240.0f)));
  const float h = dt / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    // Velocity first, then position from the new velocity: that order is what makes the step
    // semi-implicit.
    v_ += (-k * x_ - c * v_) * h;
    x_ += v_ * h;
  }
  if (std::abs(x_) < 1e-3f && std::abs(v_) < 1e-2f) {
    x_ = v_ = 0.0f;
    jiggling_ = false;
  }
  Apply();
}

void JiggleAnimation::Apply() {
  Transform* t = initialised_.get();
  if (!t) return;
  t->set_localScale(restScale_ * (Vec3::one + scaleAmount * x_));
  t->set_localRotation(restRotation_ * Quat::Euler(rotationAmount * x_));
}

}  // namespace engine
