// Tweens of the effect components: a mesh outline's width and colour.
#pragma once

#include "engine/anim/tween.h"
#include "engine/core/math/color.h"

namespace engine {

class MeshOutline;

namespace Tweens {

// Filed under the outline, so they die with it.
Tween DOOutlineWidth(MeshOutline* outline, float endValue, float duration);
Tween DOOutlineColor(MeshOutline* outline, const Color& endValue, float duration);

}  // namespace Tweens
}  // namespace engine
