// Tween shortcuts for UI elements: anchored position and size of rect
// transforms, colour and fade of graphics (texts included), fade of canvas
// groups, fill of images. Each is filed under the component it moves (its
// target) and dies quietly with it; a null or destroyed component logs an
// error and gives an empty handle.
#pragma once

#include "engine/anim/tween.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
}  // namespace engine

namespace engine::Tweens {

Tween DOAnchorPos(RectTransform* rect, const Vector2& to, float duration, bool snapping = false);
Tween DOAnchorPosX(RectTransform* rect, float to, float duration, bool snapping = false);
Tween DOAnchorPosY(RectTransform* rect, float to, float duration, bool snapping = false);
Tween DOAnchorPos3D(RectTransform* rect, const Vector3& to, float duration, bool snapping = false);
Tween DOSizeDelta(RectTransform* rect, const Vector2& to, float duration, bool snapping = false);
// The graphic's colour (a text's too) and its alpha alone.
Tween DOColor(Graphic* graphic, const Color& to, float duration);
Tween DOFade(Graphic* graphic, float to, float duration);
Tween DOFade(CanvasGroup* group, float to, float duration);
Tween DOFillAmount(Image* image, float to, float duration);

}  // namespace engine::Tweens
