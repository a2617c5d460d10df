/*
 * Forwards the library's free functions to the one TweenManager and creates new tweens and
 * sequences. The controls by target, by id and for everything differ only in their predicate and
 * action: ForEach selects the matching tweens, then acts on them. Queries and counts walk the
 * manager through Any instead and change nothing.
 */
#include "engine/anim/tweens.h"

#include <memory>

#include "engine/anim/sequence_core.h"
#include "engine/anim/tween_manager.h"

namespace engine::Tweens {

using detail::TweenCore;
using detail::TweenManager;

namespace {

bool HasTarget(const TweenCore& t, const Object* target) {
  return target && t.hasTarget && t.target.get() == target;
}
// Two empty ids compare equal, so without the first test an empty id would match tweens that were
// given none.
bool HasId(const TweenCore& t, const TweenId& id) { return !id.empty() && t.id == id; }
// Without alsoPlaying, a paused tween that has not completed still counts.
bool Tweening(const TweenCore& t, bool alsoPlaying) { return !t.complete && (!alsoPlaying || t.playing); }

// Selects into a list of its own before acting, so an action that changes the manager's tweens
// does not disturb this loop, and tweens started by an action are not visited. The result counts
// matches, including those the action left as they were, such as pausing a tween already paused.
template <class Pred, class Action>
int ForEach(Pred&& pred, Action&& action) {
  auto list = TweenManager::Get().Select(pred);
  for (auto& t : list) action(*t);
  return static_cast<int>(list.size());
}

}  // namespace

Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
  // Shared by both accessors, which outlive this call: the getter reads `from` at the start, and
  // the setter stores the new number before passing it on.
  auto value = std::make_shared<float>(from);
  return detail::MakeValueTween<float>(
      [value] { return *value; },
      [value, onUpdate = std::move(onUpdate)](float v) {
        *value = v;
        // An empty callback is allowed; the tween still runs its course.
        if (onUpdate) onUpdate(v);
      },
      to, duration, "Float");
}

engine::Sequence Sequence() {
  auto core = std::make_shared<detail::SequenceCore>();
  detail::RegisterNew(core, 0.0);
  return engine::Sequence(core);
}

void Update(float deltaTime, float unscaledDeltaTime) { TweenManager::Get().Update(deltaTime, unscaledDeltaTime); }

int Kill(const Object* target, bool complete) {
  // HasTarget rejects null as well; returning here just spares the selection.
  if (!target) return 0;
  return ForEach([target](const TweenCore& t) { return HasTarget(t, target); },
                 [complete](TweenCore& t) { t.Kill(complete); });
}

int Complete(const Object* target) {
  if (!target) return 0;
  return ForEach([target](const TweenCore& t) { return HasTarget(t, target); },
                 [](TweenCore& t) { t.Complete(); });
}

int Pause(const Object* target) {
  if (!target) return 0;
  return ForEach([target](const TweenCore& t) { return HasTarget(t, target); },
                 [](TweenCore& t) { t.playing = false; });
}

int Play(const Object* target) {
  if (!target) return 0;
  return ForEach([target](const TweenCore& t) { return HasTarget(t, target); },
                 [](TweenCore& t) { t.playing = true; });
}

bool IsTweening(const Object* target, bool alsoCheckIfIsPlaying) {
  if (!target) return false;
  return TweenManager::Get().Any(
      [&](const TweenCore& t) { return HasTarget(t, target) && Tweening(t, alsoCheckIfIsPlaying); });
}

int KillById(const TweenId& id, bool complete) {
  return ForEach([&id](const TweenCore& t) { return HasId(t, id); }, [complete](TweenCore& t) { t.Kill(complete); });
}

int CompleteById(const TweenId& id) {
  return ForEach([&id](const TweenCore& t) { return HasId(t, id); }, [](TweenCore& t) { t.Complete(); });
}

bool IsTweeningById(const TweenId& id, bool alsoCheckIfIsPlaying) {
  return TweenManager::Get().Any(
      [&](const TweenCore& t) { return HasId(t, id) && Tweening(t, alsoCheckIfIsPlaying); });
}

int KillAll(bool complete) {
  return ForEach([](const TweenCore&) { return true; }, [complete](TweenCore& t) { t.Kill(complete); });
}

int CompleteAll() {
  return ForEach([](const TweenCore&) { return true; }, [](TweenCore& t) { t.Complete(); });
}

void Clear() { TweenManager::Get().Clear(); }

int TotalActiveTweens() {
  int n = 0;
  // Any serves as a plain walk here: the predicate counts and returns false, so no match ends the
  // search early.
  TweenManager::Get().Any([&n](const TweenCore&) {
    ++n;
    return false;
  });
  return n;
}

int TotalPlayingTweens() {
  int n = 0;
  TweenManager::Get().Any([&n](const TweenCore& t) {
    if (t.IsPlaying()) ++n;
    return false;
  });
  return n;
}

Ease defaultEase() { return TweenManager::Get().defaultEase; }
// Unset is replaced by OutQuad, so it cannot become the default through this setter.
void set_defaultEase(Ease ease) { TweenManager::Get().defaultEase = ease == Ease::Unset ? Ease::OutQuad : ease; }
bool defaultAutoKill() { return TweenManager::Get().defaultAutoKill; }
void set_defaultAutoKill(bool autoKill) { TweenManager::Get().defaultAutoKill = autoKill; }

}  // namespace engine::Tweens
