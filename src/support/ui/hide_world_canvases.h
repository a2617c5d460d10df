// HideWorldCanvases: while enabled, hides every enabled world-space canvas of
// the loaded scenes; shows them again when disabled.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"

class HideWorldCanvases : public engine::Behaviour {
  ENGINE_COMPONENT(HideWorldCanvases)

 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<engine::Ref<engine::Canvas>> canvases;
};
