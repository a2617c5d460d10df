/*
 * Registers the economy's components with the engine's type registry, then connects the screens,
 * so a single call at start-up does both.
 */
#include "economy/economy_types.h"

#include "economy/currency_counter.h"
#include "economy/end_of_game_screen.h"
#include "economy/gift_distribution.h"
#include "economy/polaroid_widget.h"
#include "economy/polaroids_filler.h"
#include "economy/polaroids_manager.h"
#include "economy/rating_widget.h"
#include "economy/rewarder.h"
#include "economy/screens_connection.h"
#include "economy/unlock_ui.h"
#include "economy/unlocks.h"
#include "engine/data/type_registry.h"

void RegisterEconomyTypes() {
  using engine::TypeRegistry;
  // The component is named only by the template argument, so a new one needs its own line here and
  // its header above. A type left out cannot be named by a scene or prefab.
  TypeRegistry::RegisterComponent<CurrencyCounter>();
  TypeRegistry::RegisterComponent<Rewarder>();
  TypeRegistry::RegisterComponent<Game::RatingWidget>();
  TypeRegistry::RegisterComponent<Game::Unlocks>();
  TypeRegistry::RegisterComponent<Game::UnlockUI>();
  TypeRegistry::RegisterComponent<PolaroidsManager>();
  TypeRegistry::RegisterComponent<PolaroidWidget>();
  TypeRegistry::RegisterComponent<Game::PolaroidsFiller>();
  TypeRegistry::RegisterComponent<Game::EndOfGameScreen>();
  TypeRegistry::RegisterComponent<GiftDistribution>();
  ConnectScreens();
}
