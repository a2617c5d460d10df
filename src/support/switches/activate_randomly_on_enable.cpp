/*
 * Draws one index and activates just that entry, skipping missing ones; an empty list changes
 * nothing.
 */
#include "support/switches/activate_randomly_on_enable.h"

#include "engine/core/random.h"

void ActivateRandomlyOnEnable::OnEnable() {
  const int k = engine::Random::Range(0, static_cast<int>(toEnable.size()));
  for (std::size_t i = 0; i < toEnable.size(); ++i)
    if (engine::GameObject* go = toEnable[i].get()) go->SetActive(static_cast<int>(i) == k);
}
