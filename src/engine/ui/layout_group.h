// LayoutGroup: the base of the components that size and place their
// children (horizontal, vertical and grid groups): the padding, the
// alignment of the children as a block, the active children taking part,
// and the sizes the group reports for itself.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/layout_interfaces.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class RectTransform;

// Padding in whole units: left, right, top, bottom.
struct RectOffset {
  ENGINE_FIELDS(RectOffset, FIELD(left), FIELD(right), FIELD(top), FIELD(bottom))
 public:
  int left = 0, right = 0, top = 0, bottom = 0;
  RectOffset() = default;
  RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
  // The sum is what the padding takes from the group's size; left or top alone is where the first
  // child starts.
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// Leaves the two SetLayout methods of ILayoutController to derived classes. These report their
// totals through SetLayoutInputForAxis while inputs are calculated, and move children with the
// SetChild helpers when sizes are set. Wherever an axis is passed, 0 is the width and 1 the
// height.
class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
  ENGINE_FIELDS(LayoutGroup, FIELD_AS("padding", padding_), FIELD_AS("childAlignment", childAlignment_))

 public:
  const char* TypeName() const override { return "LayoutGroup"; }

  // Returns a copy, so changing one edge means passing the altered copy to set_padding.
  RectOffset padding() const { return padding_; }
  void set_padding(const RectOffset& p) { padding_ = p; }
  TextAnchor childAlignment() const { return childAlignment_; }
  void set_childAlignment(TextAnchor a) { childAlignment_ = a; }

  // Gathers the children that take part (active, not ignoring layout).
  void CalculateLayoutInputHorizontal() override;
  // The getters return what SetLayoutInputForAxis last stored. Before the first pass that is 0,
  // which LayoutUtility takes as an opinion, since it skips negative values only.
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }

  RectTransform* rectTransform() const;
  // The pointers are borrowed from the hierarchy and the list is refilled by the next horizontal
  // input step, so don't keep them beyond the pass.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  void OnEnable() override;

 protected:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup& other);

  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  // The overload without a size keeps the child's current sizeDelta on the axis; both also move
  // its anchors to the parent's upper left corner.
  static void SetChildAlongAxis(RectTransform* rect, int axis, float pos);
  static void SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size);
  static void SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor);
  static void SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size, float scaleFactor);

  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  std::vector<RectTransform*> rectChildren_;  // valid during one layout pass
  // Results of measuring, not settings: they are neither listed in the fields nor copied by the
  // copy constructor. The row and column groups include their padding in min and preferred.
  float totalMin_[2] = {0.0f, 0.0f};
  float totalPreferred_[2] = {0.0f, 0.0f};
  float totalFlexible_[2] = {0.0f, 0.0f};
};

// The shared body of the horizontal and vertical groups.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  ENGINE_FIELDS(HorizontalOrVerticalLayoutGroup, FIELD_BASE(LayoutGroup), FIELD_AS("spacing", spacing_),
                FIELD_AS("childForceExpandWidth", childForceExpandWidth_),
                FIELD_AS("childForceExpandHeight", childForceExpandHeight_),
                FIELD_AS("childControlWidth", childControlWidth_), FIELD_AS("childControlHeight", childControlHeight_),
                FIELD_AS("childScaleWidth", childScaleWidth_), FIELD_AS("childScaleHeight", childScaleHeight_),
                FIELD_AS("reverseArrangement", reverseArrangement_))

 public:
  float spacing() const { return spacing_; }
  void set_spacing(float v) { spacing_ = v; }
  bool childForceExpandWidth() const { return childForceExpandWidth_; }
  void set_childForceExpandWidth(bool v) { childForceExpandWidth_ = v; }
  bool childForceExpandHeight() const { return childForceExpandHeight_; }
  void set_childForceExpandHeight(bool v) { childForceExpandHeight_ = v; }
  bool childControlWidth() const { return childControlWidth_; }
  void set_childControlWidth(bool v) { childControlWidth_ = v; }
  bool childControlHeight() const { return childControlHeight_; }
  void set_childControlHeight(bool v) { childControlHeight_ = v; }
  bool childScaleWidth() const { return childScaleWidth_; }
  void set_childScaleWidth(bool v) { childScaleWidth_ = v; }
  bool childScaleHeight() const { return childScaleHeight_; }
  void set_childScaleHeight(bool v) { childScaleHeight_ = v; }
  bool reverseArrangement() const { return reverseArrangement_; }
  void set_reverseArrangement(bool v) { reverseArrangement_ = v; }

 protected:
  HorizontalOrVerticalLayoutGroup() = default;
  HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& other) = default;
  // isVertical is the direction of the group and axis the one being worked on, so a group calls
  // this for both axes with the same isVertical. For each axis it must run before
  // SetChildrenAlongAxis, which reads the totals it stores.
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  // Fills all three outputs with sizes before scaling; both callers apply the child's scale
  // themselves.
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool childForceExpand, float& min,
                     float& preferred, float& flexible) const;

  // Added between neighbours and not scaled with them. A negative value makes them overlap: three
  // children of 10 with -2 take 26.
  float spacing_ = 0.0f;
  // On, each child counts as at least 1 flexible, so the surplus is shared out among the cells
  // instead of being left for the alignment of the block.
  bool childForceExpandWidth_ = true;
  bool childForceExpandHeight_ = true;
  // On, the group asks LayoutUtility for the child's sizes and writes the result back. Off, the
  // child's own sizeDelta is used and kept, and the child is aligned inside its cell.
  bool childControlWidth_ = true;
  bool childControlHeight_ = true;
  // Off, localScale is ignored, and a scaled child takes up the room of its unscaled size.
  bool childScaleWidth_ = false;
  bool childScaleHeight_ = false;
  // Turns round the order of placement only; the first position still starts from the left or top.
  bool reverseArrangement_ = false;
};

}  // namespace engine
