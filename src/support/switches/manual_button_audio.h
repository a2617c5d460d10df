// ManualButtonAudio: marks buttons and toggles that play their click sound
// themselves, so they get no automatic one.
#pragma once

#include "engine/core/behaviour.h"

namespace Game {

class ManualButtonAudio : public engine::Behaviour {
  ENGINE_COMPONENT(ManualButtonAudio)
};

}  // namespace Game
