// World: the one runtime of the engine. It owns the scenes and their
// objects, the runtime pool of assets, the list of behaviours in creation
// order, and the frame loop: input, physics steps with their accumulator,
// the per-frame callbacks, routines, delayed calls, rendering and the
// destroys carried out at the end of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

class World {
 public:
  static World& Get();
  // Destroys everything and starts afresh: scenes, objects, assets, routines,
  // delayed calls, hooks and the clock.
  static void Reset();

  // --- scenes ---
  Scene* CreateScene(std::string name);
  Scene* activeScene() const { return activeScene_; }
  // Refuses unloaded scenes and the persistent scene.
  bool SetActiveScene(Scene* scene);
  Scene* persistentScene();
  // Loaded scenes in load order (the persistent scene is not among them).
  const std::vector<Scene*>& loadedScenes() const { return loaded_; }
  Scene* GetSceneByName(std::string_view name) const;
  // Switches the scene's objects off at once, destroys them and marks the
  // scene unloaded. The next loaded scene becomes active if this one was.
  void UnloadScene(Scene* scene);
  // Scenes in search order: the persistent scene, then load order.
  std::vector<Scene*> SearchOrder() const;
  // Moves a root object (and its tree) to another scene.
  void MoveGameObjectToScene(GameObject* go, Scene* scene);
  // Moves several root objects (templates just loaded from a file) into a
  // scene together, then wakes them in order: every object is in the scene
  // before the first creation callback runs, as a scene load expects.
  void MoveGameObjectsToScene(const std::vector<GameObject*>& roots, Scene* scene);

  // --- searches (scene order, then hierarchy pre-order, then component order) ---
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Scene* scene : SearchOrder())
      for (GameObject* root : scene->GetRootGameObjects())
        root->VisitTree(
            [&](GameObject* go) {
              for (const auto& c : go->components())
                if (!c->destroyed())
                  if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            },
            includeInactive);
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }

  // --- the runtime pool of assets made in code ---
  template <class T, class... A>
  T* CreateAsset(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    AdoptAsset(std::move(owned));
    return raw;
  }
  Object* AdoptAsset(std::unique_ptr<Object> asset);
  // Takes an asset back out of the pool (a bundle taking ownership).
  std::unique_ptr<Object> ReleaseAsset(Object* asset);
  // Destroys the pooled assets that `releasable` accepts and that no handle
  // points to (scene objects are never touched), repeating while that lets go
  // of more; returns how many went. Resources::UnloadUnusedAssets uses it.
  int ReleaseUnreferencedAssets(const std::function<bool(const Object*)>& releasable);

  // --- the frame ---
  // One frame on the configured clock.
  void Frame();
  // One frame advancing the clock by `unscaledSeconds` (tests).
  void Frame(double unscaledSeconds);
  int physicsStepsLastFrame() const { return stepsLastFrame_; }
  // At most this many physics steps in one frame; the backlog beyond is dropped.
  int maxPhysicsStepsPerFrame = 8;

  // Application notices, sent to every active behaviour.
  void SendApplicationFocus(bool hasFocus);
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  // Hooks for the other engine libraries.
  Event<> onSampleInput;      // start of the frame
  Event<> onBeginPhysicsStep;  // before each step's FixedUpdate
  Event<float> onPhysicsStep;  // after each step's FixedUpdate
  Event<> onAfterUpdate;       // after Update, before routines resume (tweens)
  Event<> onRender;            // after LateUpdate
  Event<> onFrameEnd;          // after pending destroys
  Event<bool> onApplicationFocus;
  Event<bool> onApplicationPause;
  Event<> onApplicationQuit;

  // --- used by objects and components ---
  // The per-frame phases that keep lists of the behaviours taking part.
  enum class Phase { Update = 0, LateUpdate = 1, FixedUpdate = 2 };
  static constexpr int kPhaseCount = 3;
  void RegisterBehaviour(Behaviour* b);
  // Called by the base class's empty phase callback: the behaviour's class
  // does not take part in that phase, so it leaves the phase's list.
  void LeavePhase(Behaviour* b, Phase phase);
  // Whether the phases call the behaviour now (enabled, started, not being destroyed).
  void SetRunnable(Behaviour* b, bool runnable);
  // The behaviours a phase visits, in creation order (tests).
  std::vector<Behaviour*> PhaseMembers(Phase phase) const;
  void QueueStart(Behaviour* b);
  void QueueDestroy(Object* object, float delay);
  GameObject* AdoptGameObject(std::unique_ptr<GameObject> go);
  void Bury(std::unique_ptr<Object> object);
  bool OwnsInPool(const Object* object) const;
  void BuryFromPool(const Object* object);
  void AddRoot(Scene* scene, GameObject* go, int index = -1);
  void RemoveRoot(GameObject* go);
  // Delayed calls.
  void AddInvoke(Behaviour* owner, const InvokableMethod* method, float delay, float repeat);
  void CancelInvokes(const Behaviour* owner, std::string_view name);
  bool HasInvoke(const Behaviour* owner, std::string_view name) const;

  // The copy behind Instantiate (see the free functions below).
  static GameObject* InstantiateTree(const GameObject* original, Transform* parent, bool instantiateInWorldSpace,
                                     const Vector3* position, const Quaternion* rotation);

  ~World();

 private:
  World();
  void TearDown();
  void FrameBody();
  void RunPendingStarts();
  void RunPhysicsSteps();
  void RunInvokes();
  void ProcessDestroys();
  void Compact();
  template <class F>
  void RunPhase(Phase phase, F&& call);
  void CompactPhases();

  struct PendingInvoke {
    std::shared_ptr<ObjectLink> owner;
    const InvokableMethod* method;
    double due;
    double repeat;
    bool cancelled;
  };
  struct DelayedDestroy {
    std::shared_ptr<ObjectLink> link;
    double at;
  };

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<Scene*> loaded_;
  Scene* activeScene_ = nullptr;
  Scene* persistent_ = nullptr;
  int nextSceneHandle_ = 1;

  std::unordered_map<const Object*, std::unique_ptr<Object>> owned_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<Behaviour*> behaviours_;  // creation order; null once gone
  // Per phase: the behaviours whose class takes part, in creation order;
  // null once gone. Entries only ever leave, so the order stays.
  // The runnable flag sits in the low bit of the pointer, so that a phase
  // reads nothing of a behaviour it does not call and the list stays dense.
  struct PhaseEntry {
    std::uintptr_t bits = 0;
    PhaseEntry() = default;
    explicit PhaseEntry(Behaviour* b, bool runnable = false)
        : bits(reinterpret_cast<std::uintptr_t>(b) | (runnable ? 1u : 0u)) {}
    Behaviour* behaviour() const { return reinterpret_cast<Behaviour*>(bits & ~std::uintptr_t{1}); }
    bool runnable() const { return bits & 1u; }
    void set_runnable(bool on) { bits = (bits & ~std::uintptr_t{1}) | (on ? 1u : 0u); }
  };
  std::vector<PhaseEntry> phases_[kPhaseCount];
  int phaseDepth_ = 0;  // phases running (a phase list is not compacted meanwhile)
  bool needsCompact_ = false;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<std::shared_ptr<ObjectLink>> pendingDestroy_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::vector<PendingInvoke> invokes_;
  double accumulator_ = 0.0;
  int stepsLastFrame_ = 0;
  bool tearingDown_ = false;
};

namespace detail {
// Copies `original`'s tree; the pose, when given, is set before the copy wakes.
GameObject* InstantiateTree(const GameObject* original, Transform* parent, bool instantiateInWorldSpace,
                            const Vector3* position, const Quaternion* rotation);
template <class T>
T* SameComponentOf(const T* component, GameObject* copy) {
  if (!copy) return nullptr;
  const auto& from = component->gameObject()->components();
  for (std::size_t i = 0; i < from.size() && i < copy->components().size(); ++i)
    if (from[i].get() == component) return dynamic_cast<T*>(copy->components()[i].get());
  return nullptr;
}
}  // namespace detail

// Copies of an object tree, with references inside the tree rewired to the
// copies. A copy of a template lands in the active scene.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr, bool instantiateInWorldSpace = false)
  requires std::is_base_of_v<Component, T>
{
  if (!component) return nullptr;
  return detail::SameComponentOf(
      component, detail::InstantiateTree(component->gameObject(), parent, instantiateInWorldSpace, nullptr, nullptr));
}
template <class T>
T* Instantiate(const T* component, const Vector3& position, const Quaternion& rotation,
               Transform* parent = nullptr)
  requires std::is_base_of_v<Component, T>
{
  if (!component) return nullptr;
  return detail::SameComponentOf(
      component, detail::InstantiateTree(component->gameObject(), parent, false, &position, &rotation));
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Get().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Get().FindObjectOfType<T>(includeInactive);
}

}  // namespace engine
