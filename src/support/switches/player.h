// Player: a playing flag that can be set (or forced) from code.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

namespace Game {

class Player : public engine::Behaviour {
  ENGINE_COMPONENT(Player)
  ENGINE_FIELDS(Player, FIELD(playing))

 public:
  bool playing = false;

  // Sets `playing` when it differs, or always when `force`.
  void SetPlaying(bool value, bool force = false) {
    if (playing != value || force) playing = value;
  }
};

}  // namespace Game
