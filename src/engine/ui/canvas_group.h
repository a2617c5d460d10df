// CanvasGroup: alpha, interactivity and pointer blocking for a whole branch
// of UI elements at once. Alphas multiply down the tree; a group that
// ignores its parent groups starts afresh.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas_raycast_filter.h"

namespace engine {

class CanvasGroup : public Behaviour, public ICanvasRaycastFilter {
  ENGINE_COMPONENT(CanvasGroup)
  ENGINE_FIELDS(CanvasGroup, FIELD_AS("alpha", alpha_), FIELD_AS("interactable", interactable_),
                FIELD_AS("blocksRaycasts", blocksRaycasts_), FIELD_AS("ignoreParentGroups", ignoreParentGroups_))

 public:
  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup& other) = default;

  // Clamped to [0, 1]; a value that is not a number is refused.
  float alpha() const { return alpha_; }
  void set_alpha(float a);
  bool interactable() const { return interactable_; }
  void set_interactable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void set_blocksRaycasts(bool v) { blocksRaycasts_ = v; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void set_ignoreParentGroups(bool v) { ignoreParentGroups_ = v; }

  bool IsRaycastLocationValid(const Vector2&, Camera*) const override { return blocksRaycasts_; }

  // The product of the alphas of the enabled groups at and above `t`'s
  // object (stopping after a group that ignores its parents).
  static float EffectiveAlpha(const Transform* t);
  // False when an enabled group at or above `t` is not interactable.
  static bool AllowsInteraction(const Transform* t);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
