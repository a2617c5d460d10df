// GlitterRoot: marks the object that holds the glitter of a painted item, so
// that later steps can find it.
#pragma once

#include "engine/core/behaviour.h"

namespace Game {

class GlitterRoot : public engine::Behaviour {
  ENGINE_COMPONENT(GlitterRoot)
};

}  // namespace Game
