/*
 * Copies the shared static delay into `delay` before the base class starts its wait.
 */
#include "support/switches/enable_in_claim_reward.h"

float EnableInClaimReward::Delay = 3.0f;

void EnableInClaimReward::OnEnable() {
  delay = Delay;
  EnableIn::OnEnable();
}
