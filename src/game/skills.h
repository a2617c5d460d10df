// Skills: the store of skill levels (shop, offline gains, cannon). Only the
// component itself is here so far: the game manager hands it to the shop.
#pragma once

#include "engine/core/behaviour.h"

class Skills : public engine::Behaviour {
  ENGINE_COMPONENT(Skills)
};
