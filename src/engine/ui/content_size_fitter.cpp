/*
 * Resizes the rect transform along one axis to the minimum or preferred size that LayoutUtility
 * reports, leaving an unconstrained axis alone.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/core/game_object.h"
#include "engine/ui/layout_utility.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? horizontalFit_ : verticalFit_;
  if (mode == FitMode::Unconstrained) return;
  auto* rt = dynamic_cast<RectTransform*>(transform());
  // With a plain Transform there is nothing to size.
  if (!rt) return;
  float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace engine
