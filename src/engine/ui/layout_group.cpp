/*
 * Measures and places the children of a row or column, one axis at a time. The children taking
 * part are first summed into min, preferred and flexible totals, and the same list is later laid
 * out inside the group's actual size with the help of those totals. The list is gathered in the
 * horizontal input step, so that step has to come before either axis is measured or placed.
 * Positions travel as distances from the left or top edge and become anchored positions at the
 * very end.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math/mathf.h"
#include "engine/ui/layout_utility.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Copies the settings only. The child list and the totals start out fresh, because the pointers in
// the source's list belong to the source's children.
LayoutGroup::LayoutGroup(const LayoutGroup& other)
    : Behaviour(other), padding_(other.padding_), childAlignment_(other.childAlignment_) {}

RectTransform* LayoutGroup::rectTransform() const {
  return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

void LayoutGroup::OnEnable() { RectTransform::Ensure(gameObject()); }

// A derived class that overrides this must call it before measuring. LayoutGroup gathers nothing
// in the vertical step, so both axes work from this list.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  for (Transform* t : transform()->children()) {
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
    bool ignore = false;
    for (const auto& c : rt->gameObject()->components()) {
      auto* ig = dynamic_cast<ILayoutIgnorer*>(c.get());
      auto* b = dynamic_cast<Behaviour*>(c.get());
      // One ignorer that says yes is enough. A disabled Behaviour has no say, while an ignorer
      // that is not a Behaviour always has one.
      if (ig && (!b || b->isActiveAndEnabled()) && ig->ignoreLayout()) ignore = true;
    }
    if (!ignore) rectChildren_.push_back(rt);
  }
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  return axis == 0 ? HorizontalAlignment(childAlignment_) : VerticalAlignment(childAlignment_);
}

// With a width of 100, padding of 10 on each side and 40 required, the surplus is 40; an alignment
// of 0.5 gives 10 + 20 = 30. If the content does not fit, the surplus is negative and the same
// alignment moves the start back. The object must have a RectTransform here.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float requiredSpace =
      requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  float available = rectTransform()->rect().size()[axis];
  float surplus = available - requiredSpace;
  return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos) {
  SetChildAlongAxisWithScale(rect, axis, pos, 1.0f);
}
void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size) {
  SetChildAlongAxisWithScale(rect, axis, pos, size, 1.0f);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor) {
  if (!rect) return;
  SetChildAlongAxisWithScale(rect, axis, pos, rect->sizeDelta()[axis], scaleFactor);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size,
                                             float scaleFactor) {
  if (!rect) return;
  // Anchored to the parent's upper left corner.
  rect->set_anchorMin(Vector2(0.0f, 1.0f));
  rect->set_anchorMax(Vector2(0.0f, 1.0f));
  // The whole vector is read and one component replaced, so the width pass leaves the height alone
  // and the other way round.
  Vector2 sd = rect->sizeDelta();
  sd[axis] = size;
  rect->set_sizeDelta(sd);
  Vector2 ap = rect->anchoredPosition();
  // The anchored position places the pivot, so the pivot's share of the scaled size is added to
  // the near edge. y grows upwards, hence the minus sign and the share counted from the top. With
  // pos 10, size 40, pivot 0.25 and scale 1, x is 20 and y is -40.
  ap[axis] = axis == 0 ? pos + size * rect->pivot()[axis] * scaleFactor
                       : -pos - size * (1.0f - rect->pivot()[axis]) * scaleFactor;
  rect->set_anchoredPosition(ap);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible) const {
  if (!controlSize) {
    // A child that is not controlled keeps its size: with min equal to preferred there is no range
    // to shrink in.
    min = child->sizeDelta()[axis];
    preferred = min;
    flexible = 0.0f;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (childForceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float combinedPadding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
  bool useScale = axis == 0 ? childScaleWidth_ : childScaleHeight_;
  bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0.0f;
  // False along the direction in which the children are lined up: axis 0 of a horizontal group,
  // axis 1 of a vertical one. True across it.
  bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : rectChildren_) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (useScale) {
      float s = child->localScale()[axis];
      min *= s;
      preferred *= s;
      // The flexible share is scaled as well because placement advances by the scaled size. With
      // scale 0.5 and flexible 1 the total is 0.5, so a surplus of 20 gives a multiplier of 40;
      // the child grows by 40 and takes up 20.
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing_;
      totalPreferred += preferred + spacing_;
      totalFlexible += flexible;
    }
  }
  if (!alongOtherAxis && !rectChildren_.empty()) {
    // The loop adds a spacing after each child, one too many: three children of 10 with spacing 5
    // make 45, less 5 is 40.
    totalMin -= spacing_;
    totalPreferred -= spacing_;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  RectTransform* self = rectTransform();
  if (!self) return;
  float size = self->rect().size()[axis];
  bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
  bool useScale = axis == 0 ? childScaleWidth_ : childScaleHeight_;
  bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
  float alignmentOnAxis = GetAlignmentOnAxis(axis);
  bool alongOtherAxis = isVertical ^ (axis == 1);
  const int count = static_cast<int>(rectChildren_.size());
  auto childAt = [&](int i) { return rectChildren_[static_cast<std::size_t>(reverseArrangement_ ? count - 1 - i : i)]; };

  if (alongOtherAxis) {
    float innerSize = size - static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    for (int i = 0; i < count; ++i) {
      RectTransform* child = childAt(i);
      float min, preferred, flexible;
      GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      float scaleFactor = useScale ? child->localScale()[axis] : 1.0f;
      // With size 100, padding 20 in total, min 20 and preferred 50, a child gets 50, or the full
      // inner 80 if it is flexible. The inner max keeps the upper bound from falling below min,
      // which std::clamp requires.
      float required = std::clamp(innerSize, min, std::max(min, flexible > 0.0f ? size : preferred));
      float startOffset = GetStartOffset(axis, required * scaleFactor);
      if (controlSize) {
        SetChildAlongAxisWithScale(child, axis, startOffset, required, scaleFactor);
      } else {
        float offsetInCell = (required - child->sizeDelta()[axis]) * alignmentOnAxis;
        SetChildAlongAxisWithScale(child, axis, startOffset + offsetInCell, scaleFactor);
      }
    }
    return;
  }

  float pos = static_cast<float>(axis == 0 ? padding_.left : padding_.top);
  float itemFlexibleMultiplier = 0.0f;
  float surplus = size - totalPreferred_[axis];
  if (surplus > 0.0f) {
    // With nothing flexible the block moves as a whole by its alignment; GetStartOffset adds the
    // padding itself, so it is taken off first. Otherwise the surplus is shared: size 200,
    // preferred 140 and flexible 3 give 20 per unit.
    if (totalFlexible_[axis] == 0.0f)
      pos = GetStartOffset(axis, totalPreferred_[axis] -
                                     static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical()));
    else if (totalFlexible_[axis] > 0.0f)
      itemFlexibleMultiplier = surplus / totalFlexible_[axis];
  }
  float minMaxLerp = 0.0f;
  // Equal totals would divide by zero. With a min of 60, a preferred of 100 and a size of 80 the
  // factor is 0.5, so a child between 10 and 30 gets 20. Below the total min it stays 0 and the
  // children overflow.
  if (totalMin_[axis] != totalPreferred_[axis])
    minMaxLerp = std::clamp((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]), 0.0f, 1.0f);
  for (int i = 0; i < count; ++i) {
    RectTransform* child = childAt(i);
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    float scaleFactor = useScale ? child->localScale()[axis] : 1.0f;
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * itemFlexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxisWithScale(child, axis, pos, childSize, scaleFactor);
    } else {
      float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignmentOnAxis;
      SetChildAlongAxisWithScale(child, axis, pos + offsetInCell, scaleFactor);
    }
    pos += childSize * scaleFactor + spacing_;
  }
}

}  // namespace engine
