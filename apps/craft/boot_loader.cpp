#include "boot_loader.h"

#include "engine/data/scene_manager.h"

void BootLoader::Start() {
  // Replaces the boot scene; a missing scene is logged by SceneManager.
  engine::SceneManager::LoadSceneAsync(nextScene, engine::LoadSceneMode::Single);
}
