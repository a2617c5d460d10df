/*
 * Turns the hooks a GameObject drives into script callbacks, and passes routines and delayed calls
 * on to the scheduler and the world. Three flags carry the state: enabled_ is the setting,
 * enableCalled_ says an OnEnable is in force, and started_ holds back the frame phases. On first
 * activation InternalAwake comes before InternalActivate, whose RunEnable queues the start with
 * the world.
 */
#include "engine/core/behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Behaviour::~Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy() && !beingDestroyed();
}

void Behaviour::set_enabled(bool enabled) {
  if (enabled_ == enabled || destroyed() || destroyingNow()) return;
  enabled_ = enabled;
  // Before Awake, or on an inactive object, only the flag is stored; InternalActivate reads it
  // when the object comes on.
  if (!awakeCalled_ || !gameObject() || !gameObject()->activeInHierarchy()) return;
  if (enabled)
    RunEnable();
  else
    RunDisable();
}

void Behaviour::InternalAwake() {
  // Set before the callback, so a change of enabled made inside Awake takes effect at once.
  awakeCalled_ = true;
  Awake();
}

void Behaviour::InternalActivate() {
  // Awake may already have enabled the behaviour through set_enabled; the second test keeps
  // OnEnable from running twice.
  if (enabled_ && !enableCalled_) RunEnable();
}

void Behaviour::InternalDeactivate() {
  if (enableCalled_) RunDisable();
  // Switching the object off stops its routines; disabling alone does not.
  if (!gameObject() || !gameObject()->activeInHierarchy() || beingDestroyed()) StopAllCoroutines();
}

void Behaviour::InternalDestroy() {
  // InternalDeactivate does not cancel delayed calls, so they end here, before OnDestroy.
  StopAllCoroutines();
  CancelInvoke();
  OnDestroy();
}

void Behaviour::RefreshUpdatable() {
  const bool runnable = slot_ >= 0 && enableCalled_ && started_ && !beingDestroyed();
  if (runnable == runnable_) return;
  runnable_ = runnable;
  World::Get().SetRunnable(this, runnable);
}

void Behaviour::Update() { World::Get().LeavePhase(this, World::Phase::Update); }
void Behaviour::LateUpdate() { World::Get().LeavePhase(this, World::Phase::LateUpdate); }
void Behaviour::FixedUpdate() { World::Get().LeavePhase(this, World::Phase::FixedUpdate); }

void Behaviour::RunEnable() {
  enableCalled_ = true;
  RefreshUpdatable();
  OnEnable();
  // OnEnable may have disabled the behaviour again, and then no start is queued; startQueued_
  // prevents a second entry while one waits.
  if (!started_ && !startQueued_ && enableCalled_) {
    startQueued_ = true;
    World::Get().QueueStart(this);
  }
}

void Behaviour::RunDisable() {
  enableCalled_ = false;
  RefreshUpdatable();
  OnDisable();
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
  if (!routine) return {};
  if (!gameObject() || !gameObject()->activeInHierarchy() || beingDestroyed()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" +
                    (gameObject() ? gameObject()->name() : name()) + "' is inactive");
    return {};
  }
  return RoutineScheduler::Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& routine) { RoutineScheduler::Stop(routine); }
void Behaviour::StopAllCoroutines() { RoutineScheduler::StopAll(this); }

// The result points into the class's own list, which ENGINE_INVOKABLES makes static, so the world
// can be given the pointer for a later call.
static const InvokableMethod* FindInvokable(const Behaviour* b, std::string_view name) {
  for (const InvokableMethod& m : b->Invokables())
    if (name == m.name) return &m;
  return nullptr;
}

void Behaviour::Invoke(std::string_view methodName, float time) { InvokeRepeating(methodName, time, 0.0f); }

void Behaviour::InvokeRepeating(std::string_view methodName, float time, float repeatRate) {
  const InvokableMethod* m = FindInvokable(this, methodName);
  if (!m) {
    Debug::LogError("Trying to Invoke method: " + std::string(TypeName()) + "." + std::string(methodName) +
                    " couldn't be called.");
    return;
  }
  if (repeatRate < 0.0f) {
    Debug::LogError("InvokeRepeating of " + std::string(methodName) + ": the repeat rate must not be negative");
    return;
  }
  World::Get().AddInvoke(this, m, time, repeatRate);
}

void Behaviour::CancelInvoke() { World::Get().CancelInvokes(this, {}); }
// The overload above passes an empty name to mean every pending call, so an empty name from a
// caller is ignored here.
void Behaviour::CancelInvoke(std::string_view methodName) {
  if (!methodName.empty()) World::Get().CancelInvokes(this, methodName);
}
bool Behaviour::IsInvoking() const { return World::Get().HasInvoke(this, {}); }
bool Behaviour::IsInvoking(std::string_view methodName) const {
  return !methodName.empty() && World::Get().HasInvoke(this, methodName);
}

}  // namespace engine
