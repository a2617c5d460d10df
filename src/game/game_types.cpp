#include "game/game_types.h"

#include "engine/data/type_registry.h"
#include "game/boot.h"
#include "game/bootstrap.h"
#include "game/anim_player.h"
#include "game/brush_item.h"
#include "game/canvas_main_camera.h"
#include "game/character_emotion.h"
#include "game/copy_fov.h"
#include "game/customer.h"
#include "game/customers.h"
#include "game/game_manager.h"
#include "game/instructions.h"
#include "game/jiggle_animation.h"
#include "game/level.h"
#include "game/level_integrator.h"
#include "game/loading_screenshot.h"
#include "game/manage_bundle.h"
#include "game/model_item.h"
#include "game/portrait.h"
#include "game/remote_config_placeholder.h"
#include "game/scene_loader.h"
#include "game/shop.h"
#include "game/skills.h"
#include "game/step_placeholder.h"
#include "game/steps.h"
#include "game/ui_manager.h"
#include "game/unlock_manager.h"

void RegisterGameTypes() {
  using engine::TypeRegistry;
  // The game manager, the level data and the step sequencer.
  TypeRegistry::RegisterComponent<GameManager>();
  TypeRegistry::RegisterDataAsset<Level>();
  TypeRegistry::RegisterDataAsset<ModelItem>();
  TypeRegistry::RegisterDataAsset<BrushItem>();
  TypeRegistry::RegisterComponent<Portrait>();
  TypeRegistry::RegisterComponent<Instructions>();
  TypeRegistry::RegisterComponent<LevelIntegrator>();
  TypeRegistry::RegisterComponent<Steps>();
  TypeRegistry::RegisterComponent<Game::PlaceholderStep>();
  // What later parts of the game finish: the counter, the shop, rewards,
  // skills, unlocks and the jiggle.
  TypeRegistry::RegisterComponent<Customers>();
  TypeRegistry::RegisterComponent<Shop>();
  TypeRegistry::RegisterComponent<Skills>();
  TypeRegistry::RegisterComponent<UnlockManager>();
  TypeRegistry::RegisterComponent<JiggleAnimation>();
  // Start-up, scene loading and the bundle cache.
  TypeRegistry::RegisterComponent<Main>();
  TypeRegistry::RegisterComponent<WaitForRemoteConfigReady>();
  TypeRegistry::RegisterComponent<SceneLoader>();
  TypeRegistry::RegisterComponent<ManageBundle>();
  TypeRegistry::RegisterComponent<LoadingScreenshot>();
  // Stands where the remote configuration goes.
  TypeRegistry::RegisterComponent<RemoteConfigPlaceholder>();
  // Camera helpers, the animation player and the speech bubble.
  TypeRegistry::RegisterComponent<CanvasMainCamera>();
  TypeRegistry::RegisterComponent<CopyFov>();
  TypeRegistry::RegisterComponent<AnimPlayer>();
  TypeRegistry::RegisterComponent<CharacterEmotion>();
  TypeRegistry::RegisterComponent<Customer>();
  // The screens.
  TypeRegistry::RegisterComponent<UIManager>();
}
