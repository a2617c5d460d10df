// ProgressorTarget: something a Progressor drives with its value (a fill
// image, a counter text).
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

class ProgressorTarget : public engine::Behaviour {
 public:
  virtual void SetValue(float value) = 0;

 protected:
  ProgressorTarget() = default;
  ProgressorTarget(const ProgressorTarget&) = default;
};
