/*
 * Loads and unloads scenes through routines started by LoadScene and UnloadScene, which first
 * check that the request can run. The routines share the list of loaded names, the busy count and
 * the count of requested unloads; loads wait for that last count to reach zero, before or after
 * loading. Each routine guards what it has taken with a ScopeExit, so one that is stopped midway
 * still gives it back. Busy marks are returned before the callback and the event fire.
 */
#include "game/scene_loader.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/data/scene_manager.h"

engine::Ref<SceneLoader> SceneLoader::inst;

namespace {

// Runs a call when the routine's frame goes away unless released first, so a
// routine stopped half-way gives back what it took.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
  ~ScopeExit() {
    if (onExit_) onExit_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  // After this the destructor does nothing; a routine calls it once it has given everything back
  // itself.
  void Release() { onExit_ = nullptr; }

 private:
  std::function<void()> onExit_;
};

// Switches off, at once, every active object of the scene, so their
// callbacks stop before the scene goes.
void SwitchOffObjectsOf(engine::Scene* scene) {
  if (!scene || !scene->isLoaded()) return;
  // The objects are collected first and switched off afterwards, because switching off can run
  // callbacks that change the tree being walked.
  std::vector<engine::GameObject*> active;
  for (engine::GameObject* root : scene->GetRootGameObjects())
    if (root && !root->beingDestroyed())
      root->VisitTree([&](engine::GameObject* go) { active.push_back(go); }, false);
  for (engine::GameObject* go : active)
    if (!go->beingDestroyed()) go->SetActive(false);
}

}  // namespace

SceneLoader::SceneLoader() { loadedScenes.reserve(8); }

// Copies only the tunables. A copy has loaded nothing itself, so its list, counts and quit token
// start fresh.
SceneLoader::SceneLoader(const SceneLoader& other)
    : Behaviour(other),
      fasterLoading(other.fasterLoading),
      asyncLoading(other.asyncLoading),
      verbose(other.verbose) {
  loadedScenes.reserve(8);
}

void SceneLoader::Awake() {
  // The later loader wins: the earlier one is destroyed on the spot and this one takes its place.
  if (inst && inst.get() != this) {
    engine::Debug::LogError("Multiple SceneLoaders found");
    engine::Object::DestroyImmediate(inst.get());
  }
  inst = this;
  engine::Object::DontDestroyOnLoad(this);
  quitToken_ = engine::World::Get().onApplicationQuit.Add([this] { OnQuit(); }, this);
}

void SceneLoader::OnDestroy() {
  engine::World::Get().onApplicationQuit.Remove(quitToken_);
  quitToken_ = 0;
  // Only the current loader clears the pointer, so one that was replaced cannot wipe out its
  // successor's entry.
  if (inst.get() == this) inst.reset();
}

void SceneLoader::OnQuit() { quitting = true; }

bool SceneLoader::isSceneLoaded(std::string_view sceneName) const {
  return std::find(loadedScenes.begin(), loadedScenes.end(), sceneName) != loadedScenes.end();
}

void SceneLoader::RemoveFromLoaded(std::string_view sceneName) {
  auto it = std::find(loadedScenes.begin(), loadedScenes.end(), sceneName);
  if (it != loadedScenes.end()) loadedScenes.erase(it);
}

void SceneLoader::AddBusy(int toAdd) {
  busyCount += toAdd;
  // With a count of 1, adding -2 gives -1, which is logged and set to 0 before listeners hear of
  // it.
  if (busyCount < 0) {
    engine::Debug::LogError("Programming error, busy count mismatch");
    busyCount = 0;
  }
  OnBusy.Raise(busyCount);
}

bool SceneLoader::LoadScene(const std::string& sceneName, bool loadedSceneBecomesActive,
                            std::function<void()> OnComplete, bool ignoreBusy) {
  if (quitting) {
    if (verbose) engine::Debug::LogWarning("Quitting app, ignoring scene load: " + sceneName);
    return true;
  }
  if (isSceneLoaded(sceneName)) {
    engine::Debug::LogError("A scene named: " + sceneName + " is already loaded");
    return false;
  }
  // Checked before the name is listed: a switched-off object runs no routine, so the name would
  // stay taken with nothing to free it.
  if (!gameObject() || !gameObject()->activeInHierarchy() || beingDestroyed()) {
    engine::Debug::LogError("SceneLoader is switched off, can't load scene: " + sceneName);
    return false;
  }
  // Listed at once: a second load of the same name is refused from now on.
  loadedScenes.push_back(sceneName);
  StartCoroutine(LoadSceneCR(sceneName, loadedSceneBecomesActive, std::move(OnComplete), ignoreBusy));
  return true;
}

bool SceneLoader::UnloadScene(const std::string& sceneToUnload, std::function<void()> OnComplete,
                              bool noBusy) {
  if (quitting) {
    if (OnComplete) OnComplete();
    return true;
  }
  if (sceneToUnload.empty() || !isSceneLoaded(sceneToUnload)) {
    if (OnComplete) OnComplete();
    return false;
  }
  // Unlike the same refusal in LoadScene, this one still calls OnComplete, so a caller that waits
  // for it can go on.
  if (!gameObject() || !gameObject()->activeInHierarchy() || beingDestroyed()) {
    engine::Debug::LogError("SceneLoader is switched off, can't unload scene: " + sceneToUnload);
    if (OnComplete) OnComplete();
    return false;
  }
  StartCoroutine(UnloadSceneCR(sceneToUnload, std::move(OnComplete), noBusy));
  return true;
}

// The name and the callback are taken by value because the routine outlives the call that started
// it.
engine::Routine SceneLoader::LoadSceneCR(std::string sceneName, bool loadedSceneBecomesActive,
                                         std::function<void()> OnComplete, bool ignoreBusy) {
  if (verbose) engine::Debug::Log("Loading scene by name: " + sceneName);
  // True while this routine still owes a decrement of the busy count, so the mark is given back
  // once, either at the end or by undo.
  bool holdsBusy = !ignoreBusy;
  if (holdsBusy) AddBusy(1);
  bool requested = false;
  // Stopped before the end (the loader switched off or destroyed): give the
  // busy mark back, and free the name when the scene was never asked for.
  engine::Ref<SceneLoader> self(this);
  // The flags are captured by reference so that undo sees how far the routine got. They are
  // declared before undo and so outlive it in the frame.
  ScopeExit undo([self, sceneName, &holdsBusy, &requested] {
    if (!self) return;
    if (!requested) self->RemoveFromLoaded(sceneName);
    if (holdsBusy) self->AddBusy(-1);
  });

  if (!fasterLoading)
    while (isUnloadingScene()) co_await engine::WaitWhile([this] { return isUnloadingScene(); });

  // From here on a stop keeps the name listed, since the load may already be under way or done.
  requested = true;
  engine::Scene* loaded = nullptr;
  if (asyncLoading) {
    engine::AsyncOperationPtr operation = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    if (operation) {
      co_await operation;
      loaded = engine::SceneManager::GetSceneByName(sceneName);
    }
  } else {
    loaded = engine::SceneManager::LoadScene(sceneName, engine::LoadSceneMode::Additive);
    co_await engine::NextFrame{};
  }
  // SceneManager has logged why; the name is freed so the load can be tried again.
  if (!loaded) RemoveFromLoaded(sceneName);

  // In the faster mode the new scene comes in beside the outgoing one; activation and completion
  // still wait for the requested unloads.
  if (fasterLoading)
    while (isUnloadingScene()) co_await engine::WaitWhile([this] { return isUnloadingScene(); });

  if (loadedSceneBecomesActive && loaded && loaded->isLoaded()) engine::SceneManager::SetActiveScene(loaded);

  if (holdsBusy) {
    co_await engine::WaitForEndOfFrame{};
    // Cleared before the call, so undo cannot give the same mark back twice if the routine ends
    // inside AddBusy.
    holdsBusy = false;
    AddBusy(-1);
  }
  // A failed load also gets here, so the callback and the event tell that the routine has ended;
  // isSceneLoaded tells whether the scene is there.
  undo.Release();
  if (OnComplete) OnComplete();
  OnSceneLoaded.Raise();
}

engine::Routine SceneLoader::UnloadSceneCR(std::string sceneToUnload, std::function<void()> OnComplete,
                                           bool noBusy) {
  if (verbose) engine::Debug::Log("Unloading scene: " + sceneToUnload);
  bool holdsBusy = !noBusy;
  if (holdsBusy) AddBusy(1);
  // Counted from the request, so isUnloadingScene stays true until every
  // requested unload is done, queued ones included.
  ++unloadingScene;
  bool counted = true;
  bool running = false;
  engine::Ref<SceneLoader> self(this);
  // Undoes only the stages reached. A routine stopped while still queued has running false and so
  // leaves the mark of the unload in progress alone.
  ScopeExit undo([self, &holdsBusy, &counted, &running] {
    if (!self) return;
    if (running) self->unloadRunning_ = false;
    if (counted) --self->unloadingScene;
    if (holdsBusy) self->AddBusy(-1);
  });

  // Done before queueing, so the outgoing scene falls silent at once even when its unload has to
  // wait its turn.
  SwitchOffObjectsOf(engine::SceneManager::GetSceneByName(sceneToUnload));

  // One unload at a time.
  while (unloadRunning_) co_await engine::WaitWhile([this] { return unloadRunning_; });
  // No co_await stands between the loop's check and this line, so of several waiters woken
  // together only one gets through.
  unloadRunning_ = true;
  running = true;
  // The name leaves the list only when its turn comes, so loading the same scene again is refused
  // while its unload is queued.
  RemoveFromLoaded(sceneToUnload);
  if (engine::Scene* scene = engine::SceneManager::GetSceneByName(sceneToUnload)) {
    engine::AsyncOperationPtr operation = engine::SceneManager::UnloadSceneAsync(scene);
    if (operation) co_await operation;
  }
  if (verbose) engine::Debug::Log("Unloaded scene: " + sceneToUnload);
  // The next queued unload may start from here, before this routine's end-of-frame wait and
  // callback.
  unloadRunning_ = false;
  running = false;
  // With two unloads requested the count goes from 2 to 1 here, and loads keep waiting for the
  // second.
  --unloadingScene;
  counted = false;
  co_await engine::WaitForEndOfFrame{};

  if (holdsBusy) {
    holdsBusy = false;
    AddBusy(-1);
  }
  undo.Release();
  if (OnComplete) OnComplete();
  OnSceneUnloaded.Raise();
}
