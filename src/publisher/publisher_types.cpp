/*
 * Hands each ad component to the engine's type registry with a call of its own, so a further
 * component needs a line here.
 */
#include "publisher/publisher_types.h"

#include "engine/data/type_registry.h"
#include "publisher/interstitial_button.h"
#include "publisher/qoa_ad_handler.h"
#include "publisher/rv_location.h"

void RegisterPublisherTypes() {
  using engine::TypeRegistry;
  // The ad service.
  TypeRegistry::RegisterComponent<QoaAdHandler>();
  TypeRegistry::RegisterComponent<RVLocation>();
  TypeRegistry::RegisterComponent<InterstitialButton>();
}
