/*
 * Runs the registrars of the engine modules and then those of the game's own modules, so one call
 * makes shipped content loadable. It must come before the first scene, prefab or bundle is loaded.
 */
#include "feedback/content_types.h"

#include "economy/economy_types.h"
#include "engine/anim/anim_types.h"
#include "engine/audio/audio_types.h"
#include "engine/data/asset_loaders.h"
#include "engine/paint/paint_types.h"
#include "engine/physics/physics_types.h"
#include "engine/render/game_shaders.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "game/game_types.h"
#include "publisher/publisher_types.h"
#include "sculpt/sculpt_types.h"
#include "steps/steps_types.h"
#include "support/support_types.h"

void RegisterContentTypes() {
  engine::RegisterAssetLoaders();
  engine::RegisterRenderTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterUITypes();
  engine::RegisterPaintTypes();
  engine::RegisterAnimTypes();
  engine::RegisterGameShaders();
  engine::RegisterAudioTypes();
  // From here on the registrars live outside the engine namespace.
  RegisterSupportTypes();
  RegisterGameTypes();
  RegisterSculptTypes();
  RegisterStepsTypes();
  RegisterEconomyTypes();
  RegisterPublisherTypes();
}
