/*
 * Keeps scenes, pooled objects and the order of a frame in one World that Get makes on demand.
 * Frame moves the clock, then FrameBody runs starts, physics steps, updates, invokes and late
 * updates, and destroys what was queued. Behaviours hold index slots, which are blanked when they
 * leave and closed up by Compact at the end of the frame, so running loops keep valid indexes.
 * Buried objects wait in graveyard_ until then too, so a callback may destroy its own object and
 * still return into it.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Held in a function static so that Reset can empty it and the next Get builds a fresh world.
std::unique_ptr<World>& Instance() {
  static std::unique_ptr<World> world;
  return world;
}
}  // namespace

World::World() = default;

World& World::Get() {
  auto& w = Instance();
  if (!w) w.reset(new World());
  return *w;
}

World::~World() = default;

void World::TearDown() {
  // Raised before anything is destroyed, so it is already set when the destroy callbacks run.
  tearingDown_ = true;
  RoutineScheduler::Clear();
  // Destroy scene trees from the last loaded back, then the pool.
  std::vector<GameObject*> roots;
  for (auto& scene : scenes_)
    for (GameObject* root : scene->roots_) roots.push_back(root);
  // Runs on a copy, since destroying a root can change the scene lists. Roots that went down with
  // an earlier one are skipped.
  for (GameObject* root : roots)
    if (!root->destroyed()) root->DestroyNow();
  std::vector<Object*> pooled;
  // Copied out for the same reason: a callback that adds or buries a pool object would upset a
  // loop over the map.
  for (auto& [raw, owned] : owned_) pooled.push_back(owned.get());
  for (Object* o : pooled)
    if (!o->destroyed()) o->DestroyNow();
  // Memory goes after both passes, so an object buried early can still answer destroyed() above.
  owned_.clear();
  graveyard_.clear();
}

void World::Reset() {
  // Tear down while the world is still the current one: destroy callbacks
  // may reach for it.
  if (Instance()) Instance()->TearDown();
  Instance().reset();
  // Cleared again, because destroy callbacks in TearDown may have started new routines.
  RoutineScheduler::Clear();
  Time::Reset();
}

// --- scenes ---

Scene* World::CreateScene(std::string name) {
  // scenes_ owns the Scene until the world ends, while loaded_ lists it just until it is unloaded.
  // That is what keeps old Scene pointers usable.
  auto scene = std::make_unique<Scene>();
  scene->name_ = std::move(name);
  scene->handle_ = nextSceneHandle_++;
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  loaded_.push_back(raw);
  // Applies to the first scene, and also to one that a callback makes while the last loaded scene
  // is being unloaded.
  if (!activeScene_) activeScene_ = raw;
  return raw;
}

// A refused call leaves the current active scene in place.
bool World::SetActiveScene(Scene* scene) {
  if (!scene || !scene->loaded_ || scene->persistent_) {
    Debug::LogError("SetActiveScene: the scene is not loaded or can't be active");
    return false;
  }
  activeScene_ = scene;
  return true;
}

// Made on first request. It goes into scenes_ but not into loaded_, so GetSceneByName does not
// find it.
Scene* World::persistentScene() {
  if (!persistent_) {
    auto scene = std::make_unique<Scene>();
    scene->name_ = "DontDestroyOnLoad";
    scene->handle_ = nextSceneHandle_++;
    scene->persistent_ = true;
    persistent_ = scene.get();
    scenes_.push_back(std::move(scene));
  }
  return persistent_;
}

// Names may repeat; the scene loaded first wins.
Scene* World::GetSceneByName(std::string_view name) const {
  for (Scene* s : loaded_)
    if (s->name_ == name) return s;
  return nullptr;
}

void World::UnloadScene(Scene* scene) {
  if (!scene || !scene->loaded_ || scene->persistent_ || scene->unloading_) return;
  // Makes a nested call from a destroy callback return at once, and makes MoveGameObjectToScene
  // refuse to bring objects in.
  scene->unloading_ = true;
  // Objects that the callbacks create land in another scene.
  if (activeScene_ == scene) {
    activeScene_ = nullptr;
    // The first loaded scene that is not unloading itself takes over. With none, the active scene
    // stays null for now.
    for (Scene* s : loaded_)
      if (s != scene && !s->unloading_) {
        activeScene_ = s;
        break;
      }
  }
  // Switch everything off at once, then destroy. Callbacks may add roots to
  // the scene or move roots out of it: repeat on what is left.
  for (int round = 0; round < 16 && !scene->roots_.empty(); ++round) {
    std::vector<Ref<GameObject>> roots(scene->roots_.begin(), scene->roots_.end());
    // Held as Refs and tested again each time: a root destroyed by an earlier callback reads as
    // null, and one moved away fails the scene test, so neither is touched.
    for (const Ref<GameObject>& root : roots)
      if (root && root->scene_ == scene && root->activeInHierarchy()) root->RefreshActive(false);
    for (const Ref<GameObject>& root : roots)
      if (root && root->scene_ == scene) root->DestroyNow();
  }
  if (!scene->roots_.empty()) {
    Debug::LogError("Unloading scene " + scene->name_ + ": objects kept making objects while it unloaded; " +
                    std::to_string(scene->roots_.size()) + " left behind are destroyed without callbacks");
    std::vector<GameObject*> left = scene->roots_;
    for (GameObject* root : left) root->VisitTree([](GameObject* g) { g->destroyingNow_ = true; }, true);
    for (GameObject* root : left) {
      root->activeInHierarchy_ = false;
      root->VisitTree([](GameObject* g) { g->activeInHierarchy_ = false; }, true);
    }
  }
  scene->roots_.clear();
  scene->loaded_ = false;
  scene->unloading_ = false;
  loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), scene), loaded_.end());
  // A callback may have made this scene active again, since it still counted as loaded then. The
  // oldest loaded scene takes its place, or null if there is none.
  if (activeScene_ == scene || !activeScene_) activeScene_ = loaded_.empty() ? nullptr : loaded_.front();
}

// The persistent scene comes first, then the others in load order.
std::vector<Scene*> World::SearchOrder() const {
  std::vector<Scene*> order;
  if (persistent_) order.push_back(persistent_);
  order.insert(order.end(), loaded_.begin(), loaded_.end());
  return order;
}

// An index outside the list appends: with three roots, -1 and 7 put the object last, and 0 puts it
// first. An object already listed keeps its place, so reordering has to remove it first.
// go->scene_ is not set here.
void World::AddRoot(Scene* scene, GameObject* go, int index) {
  if (!scene) return;
  auto& roots = scene->roots_;
  if (std::find(roots.begin(), roots.end(), go) != roots.end()) return;
  if (index < 0 || index > static_cast<int>(roots.size()))
    roots.push_back(go);
  else
    roots.insert(roots.begin() + index, go);
}

// Finds the list through go->scene_, so it must run before the object changes scene; later it
// would search the wrong list and leave the old entry behind.
void World::RemoveRoot(GameObject* go) {
  if (!go->scene_) return;
  auto& roots = go->scene_->roots_;
  roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
}

void World::MoveGameObjectToScene(GameObject* go, Scene* scene) {
  // Works on roots alone, since a child stays in the scene of its parent.
  if (!go || !scene || go->destroyed() || go->transform()->parent()) return;
  if (go->scene_ == scene) return;
  if (!scene->loaded_ || scene->unloading_ || go->destroyingNow_) {
    Debug::LogError("Can't move " + go->name() + " to scene " + scene->name_ +
                    ": the scene is unloading or the object is being destroyed");
    return;
  }
  RemoveRoot(go);
  go->SetSceneRecursive(scene);
  AddRoot(scene, go);
  // The argument is the state of the parent; a root has none to switch it off, so it is true.
  go->RefreshActive(true);
}

// Moves the whole batch before refreshing any of it, so callbacks find the objects together in the
// new scene. A scene that is not loaded is accepted, but its objects are not refreshed.
void World::MoveGameObjectsToScene(const std::vector<GameObject*>& roots, Scene* scene) {
  if (!scene) return;
  std::vector<Ref<GameObject>> moved;
  for (GameObject* go : roots) {
    if (!go || go->destroyed() || go->transform()->parent() || go->scene_ == scene) continue;
    RemoveRoot(go);
    go->SetSceneRecursive(scene);
    AddRoot(scene, go);
    moved.emplace_back(go);
  }
  // A callback of an earlier object may have destroyed or moved this one, so it is tested again.
  for (const Ref<GameObject>& go : moved)
    if (go && go->scene_ == scene && scene->loaded_) go->RefreshActive(true);
}

// --- ownership ---

Object* World::AdoptAsset(std::unique_ptr<Object> asset) {
  // Read before the move empties the argument. The same address is the key under which the pool
  // finds the object later.
  Object* raw = asset.get();
  owned_[raw] = std::move(asset);
  return raw;
}

// Gives ownership back to the caller without destroying the object. Null means the pool does not
// hold it.
std::unique_ptr<Object> World::ReleaseAsset(Object* asset) {
  auto it = owned_.find(asset);
  if (it == owned_.end()) return nullptr;
  std::unique_ptr<Object> out = std::move(it->second);
  owned_.erase(it);
  return out;
}

// Frees pool objects that no handle refers to and that the caller's test allows, and returns how
// many. GameObjects are left alone. It works in rounds because freeing one asset can release
// another: a material goes in round one, its texture in round two, and round three finds nothing
// and stops, with 2 returned.
int World::ReleaseUnreferencedAssets(const std::function<bool(const Object*)>& releasable) {
  int released = 0;
  for (int round = 0; round < 16; ++round) {
    // Collected first and destroyed afterwards, since erasing from owned_ would break the loop
    // over it.
    std::vector<Object*> unused;
    for (const auto& [raw, owned] : owned_) {
      const Object* o = owned.get();
      // The object's own link is the only holder: no handle anywhere.
      if (o->destroyed_ || dynamic_cast<const GameObject*>(o) || o->link_.use_count() > 1) continue;
      if (releasable(o)) unused.push_back(owned.get());
    }
    if (unused.empty()) break;
    // Destroy in creation order, so the result does not hang on hashing.
    std::sort(unused.begin(), unused.end(), [](const Object* a, const Object* b) { return a->id_ < b->id_; });
    for (Object* o : unused) {
      if (o->destroyed_) continue;
      // Freed at once (not at the end of the frame): what the asset itself
      // holds (a material's textures) is let go for the next round.
      auto it = owned_.find(o);
      std::unique_ptr<Object> asset = std::move(it->second);
      owned_.erase(it);
      asset->DestroyNow();
      asset.reset();
      ++released;
    }
  }
  return released;
}

GameObject* World::AdoptGameObject(std::unique_ptr<GameObject> go) {
  // AdoptAsset returns the pointer it was given, so the cast back gives the same GameObject.
  return static_cast<GameObject*>(AdoptAsset(std::move(go)));
}

bool World::OwnsInPool(const Object* object) const { return owned_.count(object) != 0; }

// Moves ownership from the pool to the graveyard, which keeps the memory valid until Compact or
// TearDown clears it. An object outside the pool is ignored.
void World::BuryFromPool(const Object* object) {
  auto it = owned_.find(object);
  if (it == owned_.end()) return;
  graveyard_.push_back(std::move(it->second));
  owned_.erase(it);
}

// Takes over a destroyed object and keeps its memory until the graveyard is cleared. A Behaviour
// gives up its slots first, as the lists hold plain pointers that would dangle once it is freed.
void World::Bury(std::unique_ptr<Object> object) {
  if (!object) return;
  if (auto* b = dynamic_cast<Behaviour*>(object.get())) {
    if (b->slot_ >= 0) {
      // Blanked and not erased, so the slot numbers of the other behaviours stay right until
      // CompactPhases renumbers them.
      behaviours_[static_cast<std::size_t>(b->slot_)] = nullptr;
      b->slot_ = -1;
      b->runnable_ = false;
      needsCompact_ = true;
    }
    for (int p = 0; p < kPhaseCount; ++p)
      if (b->phaseSlot_[p] >= 0) {
        phases_[p][static_cast<std::size_t>(b->phaseSlot_[p])] = PhaseEntry();
        b->phaseSlot_[p] = -1;
        needsCompact_ = true;
      }
  }
  graveyard_.push_back(std::move(object));
}

// --- lifecycle queues ---

void World::RegisterBehaviour(Behaviour* b) {
  if (b->slot_ >= 0) return;
  b->slot_ = static_cast<int>(behaviours_.size());
  behaviours_.push_back(b);
  for (int p = 0; p < kPhaseCount; ++p) {
    b->phaseSlot_[p] = static_cast<int>(phases_[p].size());
    phases_[p].push_back(PhaseEntry(b));
  }
  b->runnable_ = false;
  b->RefreshUpdatable();
}

void World::SetRunnable(Behaviour* b, bool runnable) {
  // A phase that the behaviour has left has slot -1 and is passed over.
  for (int p = 0; p < kPhaseCount; ++p)
    if (b->phaseSlot_[p] >= 0) phases_[p][static_cast<std::size_t>(b->phaseSlot_[p])].set_runnable(runnable);
}

// Leaves one phase and keeps the others. The entry is only blanked, so this may be called while
// that very phase runs, and a second call finds -1 and returns.
void World::LeavePhase(Behaviour* b, Phase phase) {
  const int p = static_cast<int>(phase);
  const int at = b->phaseSlot_[p];
  if (at < 0) return;
  phases_[p][static_cast<std::size_t>(at)] = PhaseEntry();
  b->phaseSlot_[p] = -1;
  needsCompact_ = true;
}

// Returns the members in run order without the blank entries.
std::vector<Behaviour*> World::PhaseMembers(Phase phase) const {
  std::vector<Behaviour*> out;
  for (const PhaseEntry& e : phases_[static_cast<int>(phase)])
    if (e.behaviour()) out.push_back(e.behaviour());
  return out;
}

// Kept as a Ref, so a behaviour destroyed before its turn reads as null in RunPendingStarts.
void World::QueueStart(Behaviour* b) { pendingStart_.emplace_back(b); }

// A finite delay above 0 is stored as a due time on the scaled clock, so a paused game holds it
// back. Other values, non-finite ones included, queue the object for the next ProcessDestroys.
void World::QueueDestroy(Object* object, float delay) {
  if (delay > 0.0f && std::isfinite(delay)) {
    // Stores the link and not the object: the link outlives it and reads null once the object is
    // gone.
    delayedDestroy_.push_back({object->link(), Time::timeAsDouble() + delay});
    return;
  }
  // A second request for the same object is dropped, so it is queued once.
  if (object->destroying_) return;
  object->destroying_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(object)) b->RefreshUpdatable();
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    // Callbacks of the whole tree stop now.
    go->VisitTree(
        [](GameObject* g) {
          g->destroying_ = true;
          for (auto& c : g->components_) {
            c->destroying_ = true;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->RefreshUpdatable();
          }
        },
        true);
  }
  pendingDestroy_.push_back(object->link());
}

// Calls Start on behaviours that are enabled and not yet started. Start may queue more behaviours,
// so the queue is swapped into a batch and the loop repeats; after 64 rounds the rest waits for
// the next call.
void World::RunPendingStarts() {
  for (int guard = 0; guard < 64 && !pendingStart_.empty(); ++guard) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(pendingStart_);
    for (const Ref<Behaviour>& ref : batch) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Cleared before the tests, so a behaviour skipped here can be queued again.
      b->startQueued_ = false;
      if (b->started_ || b->beingDestroyed()) continue;
      if (!b->enableCalled_) continue;  // queued again when next enabled
      // Set before the call, so a frame run from inside Start does not start it twice.
      b->started_ = true;
      b->RefreshUpdatable();
      b->Start();
    }
  }
}

template <class F>
void World::RunPhase(Phase phase, F&& call) {
  // Behaviours added during the phase wait for the next one (they have not
  // started yet). Entries that leave meanwhile read null; the list is
  // compacted only once no phase is running, so indexes stay valid.
  std::vector<PhaseEntry>& list = phases_[static_cast<int>(phase)];
  const std::size_t n = list.size();
  // Above 0 while callbacks run, which stops a nested frame from compacting the lists or freeing
  // buried objects under this loop.
  ++phaseDepth_;
  for (std::size_t i = 0; i < n; ++i) {
    // A copy, because a call that registers a behaviour can grow the list and move its storage.
    const PhaseEntry e = list[i];
    if (e.runnable()) call(e.behaviour());
  }
  --phaseDepth_;
}

void World::RunPhysicsSteps() {
  stepsLastFrame_ = 0;
  const float step = Time::fixedDeltaTime();
  if (step <= 0.0f || Time::timeScale() <= 0.0f) {
    // No step while paused or with no step size; nothing piles up meanwhile.
    accumulator_ = 0.0;
    return;
  }
  // Read before BeginFixedStep, so this is the frame's scaled and capped delta and not the step
  // size.
  accumulator_ += Time::deltaTime();
  // Lets a sum that rounding left just under one step still count as a step.
  const double eps = 1e-9;
  while (accumulator_ + eps >= step) {
    if (stepsLastFrame_ >= maxPhysicsStepsPerFrame) {
      // At the limit whole steps are dropped and the fraction is kept: 0.05 left over with a step
      // of 0.02 becomes about 0.01. Without this, slow frames would pile up more and more steps.
      accumulator_ = std::fmod(accumulator_, static_cast<double>(step));
      break;
    }
    accumulator_ -= step;
    ++stepsLastFrame_;
    // Switches the Time getters to the fixed clock before any callback runs; EndFixedStep switches
    // them back after the routines have resumed.
    Time::BeginFixedStep();
    RoutineScheduler::BeginFixedStep();
    onBeginPhysicsStep.Raise();
    // Behaviours made since the last start pass get Start before their first FixedUpdate.
    RunPendingStarts();
    RunPhase(Phase::FixedUpdate, [](Behaviour* b) { b->FixedUpdate(); });
    onPhysicsStep.Raise(step);
    RoutineScheduler::ResumeAfterFixedStep();
    RoutineScheduler::EndFixedStep();
    Time::EndFixedStep();
  }
  // The tolerance above can leave a tiny negative rest.
  if (accumulator_ < 0.0) accumulator_ = 0.0;
}

void World::AddInvoke(Behaviour* owner, const InvokableMethod* method, float delay, float repeat) {
  // A negative or non-finite delay counts as 0, so the call is due at once.
  double d = std::isfinite(delay) && delay > 0.0f ? delay : 0.0;
  invokes_.push_back({owner->link(), method, Time::timeAsDouble() + d, repeat, false});
}

// An empty name matches all invokes of the owner. Entries are just marked, since this may be
// called from inside RunInvokes, which erases them after its loop.
void World::CancelInvokes(const Behaviour* owner, std::string_view name) {
  for (PendingInvoke& inv : invokes_)
    if (inv.owner.get() == owner->link().get() && (name.empty() || name == inv.method->name)) inv.cancelled = true;
}

bool World::HasInvoke(const Behaviour* owner, std::string_view name) const {
  for (const PendingInvoke& inv : invokes_)
    if (!inv.cancelled && inv.owner.get() == owner->link().get() && (name.empty() || name == inv.method->name))
      return true;
  return false;
}

// Calls the invokes that are due. With due 1.0, repeat 0.5 and a clock at 3.0, the method runs
// once and is next due at 3.5, because 1.5 already lies in the past.
void World::RunInvokes() {
  const double now = Time::timeAsDouble();
  // Invokes added by a call lie beyond this count and wait for the next pass, even with no delay.
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Index afresh each time: a call may add invokes and grow the list.
    if (invokes_[i].cancelled || invokes_[i].due > now) continue;
    Behaviour* b = static_cast<Behaviour*>(invokes_[i].owner->object);
    if (!b || b->beingDestroyed()) {
      invokes_[i].cancelled = true;
      continue;
    }
    const InvokableMethod* m = invokes_[i].method;
    // Rescheduled or marked done before the call, so a method can cancel its own repeat, and
    // HasInvoke already reads false inside a one-time call.
    if (invokes_[i].repeat > 0.0) {
      invokes_[i].due += invokes_[i].repeat;
      if (invokes_[i].due <= now) invokes_[i].due = now + invokes_[i].repeat;  // no burst of catch-up calls
    } else {
      invokes_[i].cancelled = true;
    }
    m->call(b);
  }
  std::erase_if(invokes_, [](const PendingInvoke& inv) { return inv.cancelled; });
}

void World::ProcessDestroys() {
  const double now = Time::timeAsDouble();
  // Delayed requests that are due join the pending queue first, so they are destroyed in this same
  // pass.
  for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
    if (it->at <= now) {
      if (Object* o = it->link->object) QueueDestroy(o, 0.0f);
      it = delayedDestroy_.erase(it);
    } else {
      ++it;
    }
  }
  // DestroyNow may queue further objects, so batches are swapped out and up to 16 rounds run.
  // Anything still queued stays for the next frame.
  for (int guard = 0; guard < 16 && !pendingDestroy_.empty(); ++guard) {
    std::vector<std::shared_ptr<ObjectLink>> batch;
    batch.swap(pendingDestroy_);
    for (const auto& link : batch)
      if (Object* o = link->object)
        if (!o->destroyed_) o->DestroyNow();
  }
}

// Closes the gaps in place and keeps the order. From [A, blank, C], C moves to index 1 and its
// stored slot changes with it. The write position does not pass the read position, so no unread
// entry is lost.
void World::CompactPhases() {
  if (!needsCompact_ || phaseDepth_ > 0) return;
  std::size_t out = 0;
  for (Behaviour* b : behaviours_) {
    if (!b) continue;
    b->slot_ = static_cast<int>(out);
    behaviours_[out++] = b;
  }
  behaviours_.resize(out);
  for (int p = 0; p < kPhaseCount; ++p) {
    std::vector<PhaseEntry>& list = phases_[p];
    out = 0;
    for (const PhaseEntry& e : list) {
      if (!e.behaviour()) continue;
      e.behaviour()->phaseSlot_[p] = static_cast<int>(out);
      list[out++] = e;
    }
    list.resize(out);
  }
  needsCompact_ = false;
}

void World::Compact() {
  CompactPhases();
  // Objects destroyed during a callback that is still on the stack (a frame
  // run from inside a callback) stay in the graveyard until the outer one ends.
  if (phaseDepth_ == 0) graveyard_.clear();
}

void World::Frame() {
  Time::BeginFrame();
  FrameBody();
}

// Runs the same frame with the caller's delta, whichever clock is in use.
void World::Frame(double unscaledSeconds) {
  Time::AdvanceFrame(unscaledSeconds);
  FrameBody();
}

// The order is a contract with game code: physics before Update, routines and invokes between
// Update and LateUpdate, and rendering after that, so it shows final positions.
void World::FrameBody() {
  onSampleInput.Raise();
  RunPendingStarts();
  RunPhysicsSteps();
  // Repeated for behaviours made during the physics steps, so that Start comes before their first
  // Update.
  RunPendingStarts();
  RunPhase(Phase::Update, [](Behaviour* b) { b->Update(); });
  onAfterUpdate.Raise();
  RoutineScheduler::ResumeAfterUpdate();
  RunInvokes();
  RunPhase(Phase::LateUpdate, [](Behaviour* b) { b->LateUpdate(); });
  onRender.Raise();
  RoutineScheduler::ResumeEndOfFrame();
  // Placed after rendering and the end-of-frame routines, so objects queued for destruction
  // earlier in the frame still exist for both.
  ProcessDestroys();
  onFrameEnd.Raise();
  Compact();
}

// Takes a snapshot of Refs first, since callbacks may add or destroy behaviours. Each one is
// checked again just before its call, and the event for other listeners is raised after the
// behaviours.
void World::SendApplicationFocus(bool hasFocus) {
  std::vector<Ref<Behaviour>> list;
  for (Behaviour* b : behaviours_)
    if (b) list.emplace_back(b);
  for (const Ref<Behaviour>& b : list)
    if (b && b->isActiveAndEnabled()) b->OnApplicationFocus(hasFocus);
  onApplicationFocus.Raise(hasFocus);
}

void World::SendApplicationPause(bool paused) {
  std::vector<Ref<Behaviour>> list;
  for (Behaviour* b : behaviours_)
    if (b) list.emplace_back(b);
  // Behaviours made by these callbacks are not in the snapshot and do not get this message.
  for (const Ref<Behaviour>& b : list)
    if (b && b->isActiveAndEnabled()) b->OnApplicationPause(paused);
  onApplicationPause.Raise(paused);
}

void World::SendApplicationQuit() {
  std::vector<Ref<Behaviour>> list;
  for (Behaviour* b : behaviours_)
    if (b) list.emplace_back(b);
  // A behaviour that an earlier quit callback disabled or destroyed is skipped.
  for (const Ref<Behaviour>& b : list)
    if (b && b->isActiveAndEnabled()) b->OnApplicationQuit();
  onApplicationQuit.Raise();
}

}  // namespace engine
