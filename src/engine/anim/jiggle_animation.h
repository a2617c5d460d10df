// JiggleAnimation: the springy wobble of an object: a jiggle pushes a damped
// spring that squashes and stretches the animated transform's scale and
// rocks its rotation around the rest pose taken when it was (re)initialised,
// until it settles back to rest. It animates its own transform unless told
// another one.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

namespace engine {

class JiggleAnimation : public Behaviour {
  ENGINE_COMPONENT(JiggleAnimation)
  ENGINE_FIELDS(JiggleAnimation, FIELD_AS("animatedTransform", target_), FIELD(frequency), FIELD(damping),
                FIELD(scaleAmount), FIELD(rotationAmount), FIELD(defaultStrength))

 public:
  float frequency = 3.0f;   // oscillations per second
  float damping = 0.2f;     // share of critical damping, 0..1
  // Scale change per unit of spring, relative to the rest scale (a squash:
  // wider and flatter, then the other way).
  Vector3 scaleAmount{0.12f, -0.12f, 0.12f};
  Vector3 rotationAmount{0.0f, 0.0f, 6.0f};  // Euler degrees per unit of spring
  float defaultStrength = 1.0f;

  // The transform it animates; its own when none is set.
  Transform* animatedTransform() const { return target_ ? target_.get() : transform(); }
  // Puts the old transform back at rest and takes `t` (null: its own).
  // Call Reinitialize to take the new transform's pose as the rest pose.
  void set_animatedTransform(Transform* t);
  // True when it animates a transform other than its own.
  bool pointsElsewhere() const { return target_ && target_.get() != transform(); }

  // Takes the animated transform's pose as the rest pose and stops.
  void Reinitialize();
  // Pushes the spring (a stronger push wobbles wider).
  void StartJiggle() { StartJiggle(defaultStrength); }
  void StartJiggle(float strength);
  bool isJiggling() const { return jiggling_; }
  // The spring's displacement (0 at rest).
  float displacement() const { return x_; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  // Advances the spring by dt seconds.
  void Step(float dt);

 private:
  void Apply();
  void Rest();

  Ref<Transform> target_;
  Ref<Transform> initialised_;  // the transform the rest pose belongs to
  Vector3 restScale_{1.0f};
  Quaternion restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float x_ = 0.0f;
  float v_ = 0.0f;
  bool jiggling_ = false;
};

}  // namespace engine
