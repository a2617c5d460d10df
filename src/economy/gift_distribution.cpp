/*
 * Turns the popup's disabling into the event its owner listens to.
 */
#include "economy/gift_distribution.h"

void GiftDistribution::OnDisable() { OnDisabled.Raise(); }
