// EndOfGameScreenBase: what the screens' manager knows of the end-of-level
// screen, which the economy builds: the VIP bonus the screen pays, printed on
// the menu before a VIP level. The manager shows and hides the screen through
// its game object.
#pragma once

#include "engine/core/behaviour.h"

class EndOfGameScreenBase : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "EndOfGameScreenBase"; }

  // The VIP bonus of the loaded level: the same number every time for a level.
  virtual int ComputeVipReward() = 0;

 protected:
  EndOfGameScreenBase() = default;
  EndOfGameScreenBase(const EndOfGameScreenBase& other) = default;
};
