#include "engine/anim/tween_manager.h"

#include <algorithm>

#include "engine/anim/sequence_core.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine::detail {

TweenManager& TweenManager::Get() {
  static TweenManager manager;
  return manager;
}

void TweenManager::EnsureHooked() {
  if (!hook_.expired()) return;
  // The hook's token lives inside the world's event: it expires when that
  // world goes, and the tweens of that world go with it.
  if (everHooked_) Clear();
  auto token = std::make_shared<int>(0);
  World::Get().onAfterUpdate.Add([token] {
    TweenManager::Get().Update(Time::deltaTime(), Time::unscaledDeltaTime());
  });
  hook_ = token;
  everHooked_ = true;
}

void TweenManager::Register(std::shared_ptr<TweenCore> tween) {
  EnsureHooked();
  if (!updating_ && callbackDepth_ == 0 && dirty_) Compact();
  tweens_.push_back(std::move(tween));
}

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
  if (updating_) {
    Debug::LogError("Tweens.Update: called from inside a tween update; ignored");
    return;
  }
  updating_ = true;
  // Tweens made by callbacks during this pass wait for the next update.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TweenCore* t = tweens_[i].get();  // the list only grows during the pass
    if (t->killed || t->nested) continue;
    t->Tick(t->unscaled ? unscaledDeltaTime : deltaTime);
  }
  updating_ = false;
  if (dirty_ && callbackDepth_ == 0) Compact();
}

void TweenManager::Compact() {
  dirty_ = false;
  std::vector<std::shared_ptr<TweenCore>> dropped;
  auto keep = std::stable_partition(tweens_.begin(), tweens_.end(), [](const std::shared_ptr<TweenCore>& t) {
    return !t->killed && !t->nested;
  });
  for (auto it = keep; it != tweens_.end(); ++it)
    if ((*it)->killed) dropped.push_back(std::move(*it));
  tweens_.erase(keep, tweens_.end());
  // Handles may keep a core alive; what it captured is let go now.
  for (auto& t : dropped) t->ReleaseResources();
}

void TweenManager::Clear() {
  // Killed in place: an update pass or a callback may be walking the list.
  for (std::size_t i = 0; i < tweens_.size(); ++i) tweens_[i]->KillNow(false);
  if (!updating_ && callbackDepth_ == 0) Compact();
}

}  // namespace engine::detail
