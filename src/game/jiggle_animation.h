// JiggleAnimation: the springy wobble of the item being made. Only what the
// steps drive is here so far: which transform it animates, re-initialising
// and starting a jiggle.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

class JiggleAnimation : public engine::Behaviour {
  ENGINE_COMPONENT(JiggleAnimation)

 public:
  // The transform it animates; its own when none is set.
  engine::Transform* animatedTransform() const { return target_ ? target_.get() : transform(); }
  void set_animatedTransform(engine::Transform* t) { target_ = t; }
  // True when it animates a transform other than its own.
  bool pointsElsewhere() const { return target_ && target_.get() != transform(); }

  // Takes the animated transform's pose as the rest pose.
  void Reinitialize() { ++reinitializeCount; }
  void StartJiggle() { ++jiggleCount; }

  int reinitializeCount = 0;
  int jiggleCount = 0;

 private:
  engine::Ref<engine::Transform> target_;
};
