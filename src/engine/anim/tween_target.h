// The shape every tween shortcut shares: a value of one object tweened
// through two plain accessors, filed under that object so Kill / Complete /
// IsTweening(object) reach it, and quiet once the object is gone. A null or
// destroyed object logs an error and gives an empty handle.
#pragma once

#include <string>

#include "engine/anim/tween.h"
#include "engine/anim/tween_value.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine::detail {

template <class C>
bool UsableTarget(const C* c, const char* what) {
  if (c && !c->destroyed()) return true;
  Debug::LogError(std::string("Tweens.") + what + ": the target is " + (c ? "destroyed" : "null"));
  return false;
}

template <class T, class C, class Get, class Set>
Tween TargetValueTween(const char* what, C* target, const T& to, float duration, Get get, Set set) {
  if (!UsableTarget(target, what)) return Tween();
  Ref<C> ref(target);
  Tween tween = MakeValueTween<T>(
      [ref, get]() -> T {
        C* c = ref.get();
        return c ? get(*c) : T{};
      },
      [ref, set](T v) {
        if (C* c = ref.get()) set(*c, v);
      },
      to, duration, what);
  tween.SetTarget(target);
  return tween;
}

}  // namespace engine::detail
