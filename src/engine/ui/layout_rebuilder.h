// LayoutRebuilder: runs the layout of a branch: the elements' wanted widths
// bottom-up, the controllers' widths top-down, then the same for heights.
#pragma once

namespace engine {

class RectTransform;

class LayoutRebuilder {
 public:
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  // Marks a branch for layout; the UI brings it up to date before the next
  // pointer events and draw (layout runs over every canvas then).
  static void MarkLayoutForRebuild(RectTransform* rect);
};

}  // namespace engine
