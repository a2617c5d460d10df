#include "steps/steps_types.h"

#include "engine/data/type_registry.h"

void RegisterStepsTypes() {
  using engine::TypeRegistry;
}
