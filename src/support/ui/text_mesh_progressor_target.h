// TextMeshProgressorTarget: shows a Progressor's value as a whole number in a
// text, prefix + round(multiplier * value) + suffix ("42%").
#pragma once

#include <string>

#include "engine/ui/text.h"
#include "support/ui/progressor_target.h"

class TextMeshProgressorTarget : public ProgressorTarget {
  ENGINE_COMPONENT(TextMeshProgressorTarget)
  ENGINE_FIELDS(TextMeshProgressorTarget, FIELD(prefix), FIELD(suffix), FIELD(textMeshPro), FIELD(multiplier))

 public:
  std::string prefix;
  std::string suffix;
  engine::Ref<engine::Text> textMeshPro;
  float multiplier = 1.0f;

  void SetValue(float value) override;
};
