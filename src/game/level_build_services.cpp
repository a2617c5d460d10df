/*
 * Forwards a level build's requests to the running SceneLoader, the ManageBundle cache, the
 * engine's world and resources, and the shop. Current() picks who answers: the object installed
 * with Set, or else one default instance created on first use. The loader is looked up again on
 * each call, so a missing one gives a false result or no action.
 */
#include "game/level_build_services.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "game/shop.h"
#include "game/manage_bundle.h"
#include "game/scene_loader.h"

namespace {

// Borrowed and never deleted here, so the object given to Set must stay alive until another Set
// call replaces it.
LevelBuildServices* gOverride = nullptr;

SceneLoader* Loader(const char* what) {
  SceneLoader* loader = SceneLoader::inst.get();
  if (!loader) engine::Debug::LogError(std::string("No SceneLoader to ") + what);
  return loader;
}

}  // namespace

void LevelBuildServices::AddBusy(int toAdd) {
  // A loader gone with the world (at shutdown) has nothing left to count.
  if (SceneLoader* loader = SceneLoader::inst.get()) loader->AddBusy(toAdd);
}

bool LevelBuildServices::LoadScene(const std::string& sceneName, bool becomesActive,
                                   std::function<void()> onComplete) {
  SceneLoader* loader = Loader(("load the scene " + sceneName).c_str());
  // Without a loader onComplete is dropped uncalled, so a caller that waits for it must check the
  // result first.
  return loader && loader->LoadScene(sceneName, becomesActive, std::move(onComplete), false);
}

bool LevelBuildServices::UnloadScene(const std::string& sceneName) {
  SceneLoader* loader = Loader(("unload the scene " + sceneName).c_str());
  return loader && loader->UnloadScene(sceneName, nullptr, false);
}

bool LevelBuildServices::isUnloadingScene() const {
  // A missing loader counts as not unloading, which ends a caller's wait loop. Going through
  // Loader() would log an error on every poll.
  SceneLoader* loader = SceneLoader::inst.get();
  return loader && loader->isUnloadingScene();
}

engine::AssetBundle* LevelBuildServices::LoadBundle(const std::string& path) { return ManageBundle::LoadFromFile(path); }

void LevelBuildServices::AddRef(engine::AssetBundle* bundle, int amount) { ManageBundle::AddRef(bundle, amount); }

LevelBuildServices& LevelBuildServices::Current() {
  static LevelBuildServices game;
  return gOverride ? *gOverride : game;
}

void LevelBuildServices::Set(LevelBuildServices* services) { gOverride = services; }

bool LevelBuildServices::isSceneLoaded(const std::string& sceneName) const {
  return engine::World::Get().GetSceneByName(sceneName) != nullptr;
}

void LevelBuildServices::ReleaseUnusedAssets() {
  const int released = engine::Resources::UnloadUnusedAssets();
  if (released > 0) engine::Debug::Log("Released " + std::to_string(released) + " unused assets");
}

void LevelBuildServices::InitShop(Shop* shop) {
  if (shop) shop->Init();
}
