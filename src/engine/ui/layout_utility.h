// LayoutUtility: what an object's layout elements want along an axis. Among
// the enabled elements on the object the highest priority with an opinion
// (a value of 0 or more) speaks; the largest value wins a tie.
#pragma once

#include "engine/ui/layout_interfaces.h"

namespace engine {

class RectTransform;

class LayoutUtility {
 public:
  // axis 0 is the width, 1 the height.
  static float GetMinSize(RectTransform* rect, int axis);
  // Never below the min size.
  static float GetPreferredSize(RectTransform* rect, int axis);
  static float GetFlexibleSize(RectTransform* rect, int axis);
  static float GetMinWidth(RectTransform* rect) { return GetMinSize(rect, 0); }
  static float GetPreferredWidth(RectTransform* rect) { return GetPreferredSize(rect, 0); }
  static float GetFlexibleWidth(RectTransform* rect) { return GetFlexibleSize(rect, 0); }
  static float GetMinHeight(RectTransform* rect) { return GetMinSize(rect, 1); }
  static float GetPreferredHeight(RectTransform* rect) { return GetPreferredSize(rect, 1); }
  static float GetFlexibleHeight(RectTransform* rect) { return GetFlexibleSize(rect, 1); }
  // The value of one property, or `defaultValue` when no element has one.
  static float GetLayoutProperty(RectTransform* rect, float (*property)(const ILayoutElement&), float defaultValue);
};

}  // namespace engine
