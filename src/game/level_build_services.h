// LevelBuildServices: what the level build asks of the scene loader and the
// bundle cache, gathered behind one interface. The game uses the running
// SceneLoader and ManageBundle; tests put in a fake to watch the order of
// loads, unloads and references, and to hold an operation in flight.
#pragma once

#include <functional>
#include <string>

namespace engine {
class AssetBundle;
}
class Shop;

class LevelBuildServices {
 public:
  virtual ~LevelBuildServices() = default;

  // --- the scene loader ---
  virtual void AddBusy(int toAdd);
  // Starts an additive load; false when the loader refuses it (then
  // onComplete never comes).
  virtual bool LoadScene(const std::string& sceneName, bool becomesActive, std::function<void()> onComplete);
  virtual bool UnloadScene(const std::string& sceneName);
  virtual bool isUnloadingScene() const;
  // True when a scene of that name is loaded (a load whose file was bad
  // completes without one).
  virtual bool isSceneLoaded(const std::string& sceneName) const;

  // --- the bundle cache ---
  // One more reference to the bundle file at `path`; null when it does not open.
  virtual engine::AssetBundle* LoadBundle(const std::string& path);
  virtual void AddRef(engine::AssetBundle* bundle, int amount);
  // Called when the old level's bundles have been let go: the engine
  // releases the run-time assets that nothing references any more.
  virtual void ReleaseUnusedAssets();

  // --- the level's set-up ---
  // Prepares the environment's shop for the new level (Shop::Init).
  virtual void InitShop(Shop* shop);

  // The services in use: the game's unless a test put others in.
  static LevelBuildServices& Current();
  // Null puts the game's back.
  static void Set(LevelBuildServices* services);
};
