/*
 * Forwards the calls made on tween and sequence handles to the shared core behind them. Settings
 * and controls first ask Live or Controllable for the core and do nothing when they get null, so a
 * chain keeps going on a dead or empty handle. Timing and playback stay in TweenCore, while the
 * rules for adding items stay in SequenceCore. Queries read the core's fields directly and fall
 * back to zero, false or null.
 */
#include "engine/anim/tween.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/sequence_core.h"
#include "engine/anim/tween_core.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"

namespace engine {

using detail::TweenCore;

template <class Self>
TweenCore* TweenControls<Self>::Live() const {
  // The handle shares ownership, so the core's memory outlives a kill, and the flag tells whether
  // the tween still counts.
  return core_ && !core_->killed ? core_.get() : nullptr;
}

// An empty or killed handle gives null silently; a nested tween gives null with an error that
// names the call in `what`.
template <class Self>
TweenCore* TweenControls<Self>::Controllable(const char* what) const {
  TweenCore* c = Live();
  if (c && c->nested) {
    Debug::LogError(std::string("Tween.") + what + ": the tween belongs to a sequence; control the sequence instead");
    return nullptr;
  }
  return c;
}

template <class Self>
Self& TweenControls<Self>::SetDelay(float seconds) {
  // NaN, infinity and negative values all become 0; an infinite delay would never run out in Tick.
  if (TweenCore* c = Controllable("SetDelay")) c->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetLoops(int loops, LoopType type) {
  if (TweenCore* c = Controllable("SetLoops")) {
    // -3 becomes -1, 0 becomes 1 and 5 stays 5, so the core sees either -1 or a positive count.
    c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    c->loopType = type;
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetEase(Ease ease) {
  if (TweenCore* c = Live()) {
    // The default is looked up now, so changing it later doesn't affect this tween.
    c->ease = ease == Ease::Unset ? detail::TweenManager::Get().defaultEase : ease;
    // EasedFraction prefers a curve over `ease`, so a curve left here would hide the new setting.
    c->curve.reset();
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetEase(const AnimationCurve& curve) {
  // Stores a private copy, so later edits to the caller's curve don't reach the tween.
  if (TweenCore* c = Live()) c->curve = std::make_shared<const AnimationCurve>(curve);
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetUpdate(bool unscaledTime) {
  if (TweenCore* c = Live()) c->unscaled = unscaledTime;
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetId(TweenId id) {
  if (TweenCore* c = Live()) c->id = std::move(id);
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetTarget(const Object* target) {
  if (TweenCore* c = Live()) {
    c->target = const_cast<Object*>(target);
    // Separates "no target" from "target destroyed": TargetGone needs this flag and an empty
    // reference, so a tween with a null target isn't killed for lacking one.
    c->hasTarget = target != nullptr;
  }
  return self();
}

template <class Self>
Self& TweenControls<Self>::SetAutoKill(bool autoKill) {
  if (TweenCore* c = Live()) c->autoKill = autoKill;
  return self();
}

// Each event has one slot, so a second call replaces the earlier callback. The same holds for the
// four setters below.
template <class Self>
Self& TweenControls<Self>::OnStart(TweenCallback callback) {
  if (TweenCore* c = Live()) c->onStart = std::move(callback);
  return self();
}
template <class Self>
Self& TweenControls<Self>::OnUpdate(TweenCallback callback) {
  if (TweenCore* c = Live()) c->onUpdate = std::move(callback);
  return self();
}
template <class Self>
Self& TweenControls<Self>::OnStepComplete(TweenCallback callback) {
  if (TweenCore* c = Live()) c->onStepComplete = std::move(callback);
  return self();
}
template <class Self>
Self& TweenControls<Self>::OnComplete(TweenCallback callback) {
  if (TweenCore* c = Live()) c->onComplete = std::move(callback);
  return self();
}
template <class Self>
Self& TweenControls<Self>::OnKill(TweenCallback callback) {
  if (TweenCore* c = Live()) c->onKill = std::move(callback);
  return self();
}

template <class Self>
void TweenControls<Self>::Kill(bool complete) const {
  if (TweenCore* c = Controllable("Kill")) c->Kill(complete);
}
template <class Self>
void TweenControls<Self>::Complete() const {
  if (TweenCore* c = Controllable("Complete")) c->Complete();
}
template <class Self>
void TweenControls<Self>::Pause() const {
  // Tick returns before counting delay or time while this is false, so delay and position resume
  // where they stopped.
  if (TweenCore* c = Controllable("Pause")) c->playing = false;
}
template <class Self>
void TweenControls<Self>::Play() const {
  // A complete tween doesn't move again through this flag alone, because Tick also tests
  // `complete`; Restart or Goto brings it back.
  if (TweenCore* c = Controllable("Play")) c->playing = true;
}
template <class Self>
void TweenControls<Self>::Restart(bool includeDelay) const {
  if (TweenCore* c = Controllable("Restart")) c->Restart(includeDelay);
}
template <class Self>
void TweenControls<Self>::Goto(float position, bool andPlay) const {
  // Any position that isn't finite goes to the start, so infinity doesn't mean the end here.
  if (TweenCore* c = Controllable("Goto")) c->Goto(std::isfinite(position) ? position : 0.0, andPlay);
}

template <class Self>
bool TweenControls<Self>::IsActive() const {
  return Live() != nullptr;
}
template <class Self>
bool TweenControls<Self>::IsPlaying() const {
  return core_ && core_->IsPlaying();
}
template <class Self>
bool TweenControls<Self>::IsComplete() const {
  return core_ && !core_->killed && core_->complete;
}
template <class Self>
float TweenControls<Self>::Duration(bool includeLoops) const {
  if (!Live()) return 0.0f;
  if (!includeLoops) return static_cast<float>(core_->duration);
  return static_cast<float>(core_->FullDuration());
}
template <class Self>
float TweenControls<Self>::Elapsed(bool includeLoops) const {
  if (!Live()) return 0.0f;
  if (includeLoops || core_->duration <= 0.0) return static_cast<float>(core_->position);
  // At the end completedLoops already counts the last loop, so the subtraction below would give 0.
  // With a duration of 2 and 3 loops, position 6 gives 2 here, while position 5 gives 5 - 2 * 2 =
  // 1 below.
  if (core_->complete) return static_cast<float>(core_->duration);
  return static_cast<float>(core_->position - core_->completedLoops * core_->duration);
}
template <class Self>
float TweenControls<Self>::Delay() const {
  return Live() ? core_->delay : 0.0f;
}
template <class Self>
int TweenControls<Self>::Loops() const {
  return Live() ? core_->loops : 0;
}
template <class Self>
int TweenControls<Self>::CompletedLoops() const {
  return Live() ? core_->completedLoops : 0;
}
template <class Self>
const Object* TweenControls<Self>::target() const {
  return Live() ? core_->target.get() : nullptr;
}

template <class Self>
AsyncOperationPtr TweenControls<Self>::WaitForCompletion() const {
  TweenCore* c = Live();
  // A complete nested tween still gets a pending operation, since its sequence can move it back
  // and play it again; that operation ends at the next completion or at the kill.
  if (!c || (c->complete && !c->nested)) {
    auto done = std::make_shared<AsyncOperation>();
    done->Complete();
    return done;
  }
  // Callers share one operation until the core finishes and drops it; a call after Restart then
  // creates a new one.
  if (!c->waiter) c->waiter = std::make_shared<AsyncOperation>();
  return c->waiter;
}

// The member templates are defined in this source file, so other sources can link only to the
// handle types instantiated here.
template class TweenControls<Tween>;
template class TweenControls<Sequence>;

// --- Tween ---

Tween& Tween::SetRelative(bool relative) {
  if (TweenCore* c = Live()) {
    // From also marks the tween as started, so SetRelative has to come before it in a chain.
    if (c->started)
      Debug::LogError("Tween.SetRelative: the tween has already started; the setting has no effect");
    else
      c->relative = relative;
  }
  return *this;
}

Tween& Tween::From(bool isRelative) {
  if (TweenCore* c = Live()) {
    // The sequence test comes first so that MakeFrom doesn't run Startup on a sequence.
    if (c->IsSequence() || !c->MakeFrom(isRelative))
      Debug::LogError("Tween.From: this tween can't be played from its end value (a sequence, a punch or "
                      "shake, or a tween that has started)");
  }
  return *this;
}

// --- Sequence ---

Sequence::Sequence(std::shared_ptr<detail::SequenceCore> core) : TweenControls(std::move(core)) {}

detail::SequenceCore* Sequence::Seq() const {
  // The cast relies on the constructor accepting only a SequenceCore, which keeps other kinds of
  // core out of this handle.
  return Live() ? static_cast<detail::SequenceCore*>(core_.get()) : nullptr;
}

Sequence& Sequence::Append(const Tween& tween) {
  // The result is dropped because SequenceCore has already logged any refusal, and the chain
  // continues either way.
  if (auto* s = Seq()) s->Append(tween.core());
  return *this;
}
Sequence& Sequence::Join(const Tween& tween) {
  if (auto* s = Seq()) s->Join(tween.core());
  return *this;
}
Sequence& Sequence::Insert(float atPosition, const Tween& tween) {
  if (auto* s = Seq()) s->Insert(atPosition, tween.core(), "Insert");
  return *this;
}
Sequence& Sequence::Prepend(const Tween& tween) {
  if (auto* s = Seq()) s->Prepend(tween.core());
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = Seq()) s->AppendInterval(seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = Seq()) s->PrependInterval(seconds);
  return *this;
}
Sequence& Sequence::AppendCallback(TweenCallback callback) {
  if (auto* s = Seq()) s->AppendCallback(std::move(callback));
  return *this;
}
Sequence& Sequence::InsertCallback(float atPosition, TweenCallback callback) {
  // The last argument is the call name that SequenceCore puts in its messages.
  if (auto* s = Seq()) s->InsertCallback(atPosition, std::move(callback), "InsertCallback");
  return *this;
}
Sequence& Sequence::PrependCallback(TweenCallback callback) {
  if (auto* s = Seq()) s->PrependCallback(std::move(callback));
  return *this;
}

}  // namespace engine
