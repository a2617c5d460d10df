// Rewarder: the queue that pays rewards into the counters with flying
// particles. Only what the level build sets is here so far: the visuals of
// each currency and the particle system they fly with.
#pragma once

#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"

class Rewarder : public engine::Behaviour {
  ENGINE_COMPONENT(Rewarder)

 public:
  // How one currency's payout looks.
  struct Visual {
    ENGINE_FIELDS(Visual, FIELD(particles))
   public:
    // The particle system the payout flies with.
    engine::Ref<engine::ParticleSystem> particles;
  };

  ENGINE_FIELDS(Rewarder, FIELD(visuals))

 public:
  std::vector<Visual> visuals;
};
