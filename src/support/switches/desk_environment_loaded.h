// DeskEnvironmentLoaded: a marker on the environment scene's desk.
#pragma once

#include "engine/core/behaviour.h"

class DeskEnvironmentLoaded : public engine::Behaviour {
  ENGINE_COMPONENT(DeskEnvironmentLoaded)
};
