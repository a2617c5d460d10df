/*
 * Answers transform and tag from the owning object, with null and "Untagged" when there is none,
 * and destroys a single component in a fixed order: deactivate, destroy hook, Object::DestroyNow,
 * removal from the object.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const {
  static const std::string untagged = "Untagged";
  return gameObject_ ? gameObject_->tag() : untagged;
}

bool Component::CompareTag(std::string_view t) const { return tag() == t; }

void Component::DestroyNow() {
  if (destroyed() || destroyingNow_) return;
  if (IsTransform() && gameObject_ && !gameObject_->destroyed()) {
    // A transform goes with its object, never alone.
    Debug::LogError("Destroying the transform of " + gameObject_->name() +
                    " is not allowed; destroy the game object instead");
    return;
  }
  // Set before the hooks run, so a callback that destroys this component again returns at the top.
  destroyingNow_ = true;
  destroying_ = true;
  if (gameObject_ && gameObject_->activeInHierarchy()) InternalDeactivate();
  // A component that was never awoken gets no OnDestroy.
  if (awoken_) InternalDestroy();
  Object::DestroyNow();
  if (gameObject_) gameObject_->RemoveComponent(this);
}

}  // namespace engine
