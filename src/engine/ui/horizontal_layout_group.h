// HorizontalLayoutGroup: sizes and places its children side by side, left to right, with
// spacing, padding, alignment and the control and expand options.
#pragma once

#include "engine/ui/layout_group.h"

namespace engine {

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(HorizontalLayoutGroup)
  ENGINE_FIELDS(HorizontalLayoutGroup, FIELD_BASE(HorizontalOrVerticalLayoutGroup))

 public:
  HorizontalLayoutGroup() = default;
  HorizontalLayoutGroup(const HorizontalLayoutGroup& other) = default;
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace engine
