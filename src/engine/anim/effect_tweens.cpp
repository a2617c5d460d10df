/*
 * Builds tweens that drive a mesh outline's width or colour through a getter and setter pair given
 * to To, with the outline set as the tween's target. A null outline is logged and yields a default
 * Tween.
 */
#include "engine/anim/effect_tweens.h"

#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/render/mesh_outline.h"

namespace engine::Tweens {

Tween DOOutlineWidth(MeshOutline* outline, float endValue, float duration) {
  if (!outline) {
    Debug::LogError("Tweens.DOOutlineWidth: the target is null");
    return Tween();
  }
  // Both lambdas hold this Ref and test it on every call, so an empty one reads as 0 and skips the
  // write.
  Ref<MeshOutline> ref(outline);
  return To([ref] { return ref ? ref->outlineWidth() : 0.0f; },
            [ref](float v) {
              if (ref) ref->set_outlineWidth(v);
            },
            endValue, duration)
      .SetTarget(outline);
}

Tween DOOutlineColor(MeshOutline* outline, const Color& endValue, float duration) {
  if (!outline) {
    Debug::LogError("Tweens.DOOutlineColor: the target is null");
    return Tween();
  }
  Ref<MeshOutline> ref(outline);
  return To([ref] { return ref ? ref->outlineColor() : Color(); },
            [ref](Color v) {
              if (ref) ref->set_outlineColor(v);
            },
            endValue, duration)
      .SetTarget(outline);
}

}  // namespace engine::Tweens
