/*
 * Works out alpha and interactivity for a branch by walking up from a transform on each call, with
 * nothing cached.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

void CanvasGroup::set_alpha(float a) {
  // Tested first because clamp would let NaN through.
  if (std::isnan(a)) {
    Debug::LogError("CanvasGroup '" + (gameObject() ? gameObject()->name() : std::string()) +
                    "': alpha is not a number; ignored");
    return;
  }
  alpha_ = std::clamp(a, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const Transform* t) {
  float alpha = 1.0f;
  for (; t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      alpha *= g->alpha_;
      // Sets a flag instead of leaving at once, so other groups on the same object still multiply
      // in: 0.5 and 0.8 give 0.4 whatever their order.
      if (g->ignoreParentGroups_) stop = true;
    }
    if (stop) break;
  }
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const Transform* t) {
  for (; t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!g->interactable_) return false;
      if (g->ignoreParentGroups_) stop = true;
    }
    if (stop) break;
  }
  return true;
}

}  // namespace engine
