// LevelIntegrator: a marker component of level scenes, with no behaviour.
#pragma once

#include "engine/core/behaviour.h"

class LevelIntegrator : public engine::Behaviour {
  ENGINE_COMPONENT(LevelIntegrator)
};
