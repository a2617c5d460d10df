// Tweens: the entry points of the tween library — making tweens and
// sequences, the by-target and by-id controls, the defaults, and the update
// the frame loop drives.
//
// Tweens update once a frame from World::onAfterUpdate: after every
// behaviour's Update, before routines resume and before LateUpdate. Scaled
// tweens advance by Time::deltaTime(), tweens set to SetUpdate(true) by
// Time::unscaledDeltaTime() (so they go on while the time scale is 0).
// A duration of 0 or less ends the tween at its first update, at its end
// value, with its callbacks.
//
// Shortcuts for objects live beside this header: tween_transform.h for
// transforms; materials, cameras and sprite renderers get theirs with the
// renderer, UI elements with the UI toolkit.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/anim/tween_types.h"
#include "engine/anim/tween_value.h"

namespace engine::Tweens {

// A tween of any value through a getter and a setter; the type is the
// getter's return type (float, int, Vector2, Vector3, Vector4, Color or
// Quaternion). Ints are rounded to nearest, halves to even; quaternions turn
// the shortest way. Give it a target (SetTarget) when the accessors touch an
// object, so that the tween dies with it.
//   Tweens::To([&] { return fill; }, [&](float v) { fill = v; }, 1.0f, 0.5f);
template <class Getter, class Setter>
Tween To(Getter&& getter, Setter&& setter, const std::decay_t<std::invoke_result_t<Getter&>>& endValue,
         float duration) {
  using T = std::decay_t<std::invoke_result_t<Getter&>>;
  static_assert(detail::kTweenable<T>,
                "Tweens::To tweens float, int, Vector2, Vector3, Vector4, Color or Quaternion values");
  return detail::MakeValueTween<T>(std::function<T()>(std::forward<Getter>(getter)),
                                   std::function<void(T)>(std::forward<Setter>(setter)), endValue, duration,
                                   "To");
}

// A float going from `from` to `to`, handed to `onUpdate` at every update.
Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);

// An empty sequence, ready for Append, Join, Insert, ...
engine::Sequence Sequence();

// Drives every tween by one frame (the frame loop calls it; tests may call
// it directly instead of stepping frames).
void Update(float deltaTime, float unscaledDeltaTime);

// --- by target: top-level tweens and sequences filed under the object
// (tweens inside a sequence go with their sequence). Each returns how many
// tweens it reached.
int Kill(const Object* target, bool complete = false);
int Complete(const Object* target);
int Pause(const Object* target);
int Play(const Object* target);
// True while an active tween of the target has not completed; with
// alsoCheckIfIsPlaying, a paused one does not count.
bool IsTweening(const Object* target, bool alsoCheckIfIsPlaying = false);

// --- by id ---
int KillById(const TweenId& id, bool complete = false);
int CompleteById(const TweenId& id);
bool IsTweeningById(const TweenId& id, bool alsoCheckIfIsPlaying = false);

// --- every tween ---
int KillAll(bool complete = false);
int CompleteAll();
// Forgets every tween at once, without callbacks.
void Clear();
int TotalActiveTweens();
int TotalPlayingTweens();

// The ease new tweens get (sequences start Linear): OutQuad unless changed.
Ease defaultEase();
void set_defaultEase(Ease ease);
// Whether new tweens are killed once complete: true unless changed.
bool defaultAutoKill();
void set_defaultAutoKill(bool autoKill);

}  // namespace engine::Tweens
