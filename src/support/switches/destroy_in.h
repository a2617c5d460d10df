// DestroyIn: destroys its object `delay` seconds of game time after it is
// enabled, shrinking it over the last three quarters of the delay when
// `scaleToZero`. The delay is read every frame, so a value set right after
// the component is added takes effect. Disabled before the end, it stops and
// the object is destroyed at the end of the frame.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"

class DestroyIn : public engine::Behaviour {
  ENGINE_COMPONENT(DestroyIn)
  ENGINE_FIELDS(DestroyIn, FIELD(scaleToZero), FIELD(delay))

 public:
  bool scaleToZero = false;
  float delay = 1.0f;

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine DestroyCR();
  engine::Coroutine routine;
  bool finished = false;
};
