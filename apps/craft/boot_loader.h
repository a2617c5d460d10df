// BootLoader: the component of the boot scene that hands over to the next
// scene once the boot scene has started.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

class BootLoader : public engine::Behaviour {
  ENGINE_COMPONENT(BootLoader)
  ENGINE_FIELDS(BootLoader, FIELD(nextScene))

 public:
  std::string nextScene = "main";

  void Start() override;
};
