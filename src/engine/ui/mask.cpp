/*
 * Decides for both kinds of mask whether a pointer position counts, by testing it against the
 * rectangle of the mask's own object. A mask that is switched off lets every position through.
 */
#include "engine/ui/mask.h"

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }

RectTransform* Mask::rectTransform() const {
  return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

bool Mask::MaskEnabled() const {
  Graphic* g = graphic();
  return isActiveAndEnabled() && g && g->isActiveAndEnabled();
}

// Tests the rectangle, not the graphic's shape, and does not ask MaskEnabled, so hits outside are
// dropped even while the graphic is disabled.
bool Mask::IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const {
  if (!isActiveAndEnabled()) return true;
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

RectTransform* RectMask2D::rectTransform() const {
  return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const {
  if (!isActiveAndEnabled()) return true;
  // Unlike Mask, this passes its padding on to the rectangle test.
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera, padding_);
}

}  // namespace engine
