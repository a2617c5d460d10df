/*
 * Hands three step components to the engine's type registry, one global and two from namespace
 * Game, when RegisterStepsTypes is called.
 */
#include "steps/steps_types.h"

#include "engine/data/type_registry.h"
#include "steps/molding_step.h"
#include "steps/sculpt_camera_zoom.h"
#include "steps/snap_receiver.h"

void RegisterStepsTypes() {
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<SnapReceiver>();
  TypeRegistry::RegisterComponent<Game::MoldingStep>();
  TypeRegistry::RegisterComponent<Game::SculptCameraZoom>();
}
