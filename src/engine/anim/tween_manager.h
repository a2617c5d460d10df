// TweenManager: owns the tweens that run on their own (not inside a
// sequence) and updates them once a frame. It hooks itself to the world's
// onAfterUpdate (after every Update, before routines and LateUpdate) when the
// first tween of a world is made; a world reset drops the old world's tweens.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/tween_core.h"

namespace engine::detail {

class TweenManager {
 public:
  static TweenManager& Get();

  // Adopts a new top-level tween (and hooks the manager to the frame loop).
  void Register(std::shared_ptr<TweenCore> tween);
  void Update(double deltaTime, double unscaledDeltaTime);
  // Forgets every tween at once, without callbacks.
  void Clear();

  // Live top-level tweens (a copy: callbacks may change the list).
  template <class Pred>
  std::vector<std::shared_ptr<TweenCore>> Select(Pred&& pred) const {
    std::vector<std::shared_ptr<TweenCore>> out;
    for (const auto& t : tweens_)
      if (!t->killed && !t->nested && pred(*t)) out.push_back(t);
    return out;
  }
  template <class Pred>
  bool Any(Pred&& pred) const {
    for (const auto& t : tweens_)
      if (!t->killed && !t->nested && pred(*t)) return true;
    return false;
  }

  // Something was killed or nested: the list is compacted when safe.
  void MarkDirty() { dirty_ = true; }
  // Brackets every callback so that no core is freed while one of its own runs.
  void EnterCallback() { ++callbackDepth_; }
  void LeaveCallback() { --callbackDepth_; }

  Ease defaultEase = Ease::OutQuad;
  bool defaultAutoKill = true;

 private:
  TweenManager() = default;
  void EnsureHooked();
  void Compact();

  std::vector<std::shared_ptr<TweenCore>> tweens_;
  bool updating_ = false;
  bool dirty_ = false;
  int callbackDepth_ = 0;
  std::weak_ptr<int> hook_;  // expires with the world whose frame loop drives us
  bool everHooked_ = false;
};

}  // namespace engine::detail
