#include "economy/economy_types.h"

#include "economy/currency_counter.h"
#include "economy/rewarder.h"
#include "engine/data/type_registry.h"

void RegisterEconomyTypes() {
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<CurrencyCounter>();
  TypeRegistry::RegisterComponent<Rewarder>();
}
