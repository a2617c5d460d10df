// SceneManager: loads scene files by name, replacing the loaded scenes
// (Single) or beside them (Additive), at once or over frames; unloads them;
// keeps the active scene; and tells listeners about loads and unloads.
//
// Scenes come from the scene sources that bundles register (newest first),
// then from the read-only data folder, Application::streamingAssetsPath()/
// Scenes/<name>.json. The optional list Scenes/list.json, {"scenes": [names]},
// gives the build indices. docs/scenes.md describes the files.
//
// Loading builds the whole file before the first callback; root objects then
// wake in file order. An asynchronous load reads the file in the frame after
// the request (progress 0.9) and, when allowSceneActivation is set, builds
// the scene in that frame's start and completes; requests run in order.
// Unloading switches the scene's objects off at once; they are destroyed,
// and the scene marked unloaded, at the start of the next frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/event.h"

namespace engine {

class GameObject;
class Scene;

enum class LoadSceneMode { Single, Additive };

// Scenes held by something other than the data folder (an asset bundle).
class SceneSource {
 public:
  // A source leaves the list when it is destroyed.
  virtual ~SceneSource();
  virtual bool HasScene(std::string_view name) const = 0;
  // The scene file's bytes, or nullopt when they can't be read (the source
  // logs why, naming the bundle and the scene).
  virtual std::optional<std::vector<std::uint8_t>> ReadScene(std::string_view name) = 0;
  // Where the scene lives, for messages and Scene::path ("items.bundle/Scenes/shop.json").
  virtual std::string ScenePath(std::string_view name) const = 0;
  // The bundle that bare asset names in the scene point into (empty for none).
  virtual std::string BundleName() const { return {}; }
};

class SceneManager {
 public:
  // Loads at once; Awake and OnEnable of the scene's objects have run when
  // it returns. Null (with a logged error) when the scene is missing or its
  // file is not a scene; then the loaded scenes stay as they were.
  static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads over frames. Null (with a logged error) when no source has the scene.
  static AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Switches the scene's objects off at once and unloads it at the start of
  // the next frame. Null (with a logged error) for a scene that is not
  // loaded or is the scene of objects kept across loads; asking again while
  // the unload is pending gives the same operation.
  static AsyncOperationPtr UnloadSceneAsync(std::string_view name);
  static AsyncOperationPtr UnloadSceneAsync(Scene* scene);

  // --- loaded scenes (the scene of objects kept across loads is not among them) ---
  static Scene* GetSceneByName(std::string_view name);
  static Scene* GetSceneByBuildIndex(int buildIndex);
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  // An empty scene made in code (additive).
  static Scene* CreateScene(std::string name);
  static void MoveGameObjectToScene(GameObject* go, Scene* scene);

  // --- scenes that can be loaded ---
  static bool SceneExists(std::string_view name);
  static int sceneCountInBuildSettings();
  static int GetBuildIndex(std::string_view name);  // -1 when not in the list
  static std::string GetSceneNameByBuildIndex(int buildIndex);  // empty when out of range

  static void AddSceneSource(SceneSource* source);
  static void RemoveSceneSource(SceneSource* source);

  // --- notices ---
  static inline Event<Scene*, LoadSceneMode> sceneLoaded;
  static inline Event<Scene*> sceneUnloaded;
  // (previous active scene, new active scene), for changes SceneManager makes.
  static inline Event<Scene*, Scene*> activeSceneChanged;
};

}  // namespace engine
