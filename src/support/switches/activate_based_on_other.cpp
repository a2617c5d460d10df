/*
 * Hides toActivate on enable, then matches it to the other object in LateUpdate, calling SetActive
 * only on a change.
 */
#include "support/switches/activate_based_on_other.h"

namespace Nivo::Entities {

void ActivateBasedOnOther::OnEnable() {
  if (toActivate) toActivate->SetActive(false);
}

void ActivateBasedOnOther::LateUpdate() {
  if (!other || !toActivate) return;
  const bool show = other->activeInHierarchy() != negate;
  if (toActivate->activeSelf() != show) toActivate->SetActive(show);
}

}  // namespace Nivo::Entities
