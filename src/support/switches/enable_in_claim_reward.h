// EnableInClaimReward: the delayed show of the claim button, whose delay is a
// remote tunable read at every enable.
#pragma once

#include "engine/data/fields.h"
#include "support/switches/enable_in.h"

class EnableInClaimReward : public EnableIn {
  ENGINE_COMPONENT(EnableInClaimReward)
  ENGINE_FIELDS(EnableInClaimReward, FIELD_BASE(EnableIn))

 public:
  // Seconds; the remote configuration may change it at start.
  static float Delay;

  void OnEnable() override;
};
