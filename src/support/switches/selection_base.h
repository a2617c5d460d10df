// SelectionBase: marks the object that an editor selects when one of its
// children is clicked. It does nothing in the game.
#pragma once

#include "engine/core/behaviour.h"

class SelectionBase : public engine::Behaviour {
  ENGINE_COMPONENT(SelectionBase)
};
