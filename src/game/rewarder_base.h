// RewarderBase: what the level flow knows of the payout queue (the Rewarder
// of the economy): the look of each currency's payout, whose particles the
// level build points at the customers' camera effect.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"
#include "game/currency.h"

class RewarderBase : public engine::Behaviour {
 public:
  // How one currency's payout looks.
  struct Visual {
    ENGINE_FIELDS(Visual, FIELD(currency), FIELD(floatingTextIndex), FIELD(particles))
   public:
    Currency currency = Currency::Coin;
    // Floating-text style of the amount; -1: no text.
    int floatingTextIndex = 0;
    // The particle system whose particles fly into the counter.
    engine::Ref<engine::ParticleSystem> particles;

    // "Coin using <particles>", or "UNASSIGNED" without particles.
    std::string GetLabel() const;
  };

  ENGINE_FIELDS(RewarderBase, FIELD(visuals))

 public:
  const char* TypeName() const override { return "RewarderBase"; }

  std::vector<Visual> visuals;

 protected:
  RewarderBase() = default;
  RewarderBase(const RewarderBase& other) = default;
};
