/*
 * Builds a payout visual's text label from its currency and particles.
 */
#include "game/rewarder_base.h"

std::string RewarderBase::Visual::GetLabel() const {
  if (!particles) return "UNASSIGNED";
  return std::string(CurrencyName(currency)) + " using " + particles->name();
}
