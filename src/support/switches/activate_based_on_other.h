// ActivateBasedOnOther: keeps one object shown exactly while another is
// active in the hierarchy (or, with `negate`, while it is not), checked after
// all updates of every frame.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"

namespace Nivo::Entities {

class ActivateBasedOnOther : public engine::Behaviour {
  ENGINE_COMPONENT(ActivateBasedOnOther)
  ENGINE_FIELDS(ActivateBasedOnOther, FIELD(other), FIELD(toActivate), FIELD(negate))

 public:
  engine::Ref<engine::GameObject> other;
  engine::Ref<engine::GameObject> toActivate;
  bool negate = false;

  void OnEnable() override;
  void LateUpdate() override;
};

}  // namespace Nivo::Entities
