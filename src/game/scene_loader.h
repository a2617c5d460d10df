// SceneLoader: the long-lived loader of the scene "main". It loads and
// unloads scenes additively with routines, keeps the names of the scenes it
// loaded, runs unloads one at a time and keeps the busy count that the whole
// game watches while scenes are swapped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"

class SceneLoader : public engine::Behaviour {
  ENGINE_COMPONENT(SceneLoader)
  ENGINE_FIELDS(SceneLoader, FIELD(fasterLoading), FIELD(asyncLoading), FIELD(verbose))

 public:
  // The loader of the running game; empty until one is created.
  static engine::Ref<SceneLoader> inst;

  // Raised with the new busy count whenever AddBusy changes it.
  static inline engine::Event<int> OnBusy;
  // Raised after a load routine has finished (after its OnComplete).
  static inline engine::Event<> OnSceneLoaded;
  // Raised after an unload routine has finished (after its OnComplete).
  static inline engine::Event<> OnSceneUnloaded;

  // --- tunables ---
  // A load does not wait for running unloads before it starts; it waits after loading.
  bool fasterLoading = true;
  // Loads are asynchronous; otherwise the additive load happens at once and
  // the routine waits one frame.
  bool asyncLoading = false;
  // Logs each load and unload.
  bool verbose = false;

  // --- run-time state ---
  // Names of the scenes this loader loaded and has not unloaded.
  std::vector<std::string> loadedScenes;
  int busyCount = 0;
  // Unloads requested and not finished yet (they run one at a time).
  int unloadingScene = 0;
  // Set when the application starts quitting.
  bool quitting = false;

  SceneLoader();
  SceneLoader(const SceneLoader& other);

  // Starts loading `sceneName` additively. False (with an error) when a scene
  // of that name is already listed; true otherwise (also while quitting, when
  // nothing is started and nothing is called).
  bool LoadScene(const std::string& sceneName, bool loadedSceneBecomesActive = false,
                 std::function<void()> OnComplete = nullptr, bool ignoreBusy = false);
  // Starts unloading a scene this loader loaded. An empty or unlisted name
  // calls OnComplete at once and returns false; while quitting OnComplete is
  // called at once and true returned.
  bool UnloadScene(const std::string& sceneToUnload, std::function<void()> OnComplete = nullptr,
                   bool noBusy = false);

  // Adds to the busy count (never below 0: that is logged and reset) and
  // raises OnBusy with the new count.
  void AddBusy(int toAdd);
  bool isBusy() const { return busyCount != 0; }
  int GetBusyCount() const { return busyCount; }
  bool isUnloadingScene() const { return unloadingScene > 0; }
  bool isSceneLoaded(std::string_view sceneName) const;
  const std::vector<std::string>& GetLoadedScenes() const { return loadedScenes; }

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine LoadSceneCR(std::string sceneName, bool loadedSceneBecomesActive,
                              std::function<void()> OnComplete, bool ignoreBusy);
  engine::Routine UnloadSceneCR(std::string sceneToUnload, std::function<void()> OnComplete,
                                bool noBusy);
  void RemoveFromLoaded(std::string_view sceneName);
  void OnQuit();

  // True while one unload routine is between its start and the end of its
  // scene's unload; the others wait for it.
  bool unloadRunning_ = false;
  engine::EventToken quitToken_ = 0;
};
