// VerticalLayoutGroup: sizes and places its children one above the other, top to bottom, with
// spacing, padding, alignment and the control and expand options.
#pragma once

#include "engine/ui/layout_group.h"

namespace engine {

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(VerticalLayoutGroup)
  ENGINE_FIELDS(VerticalLayoutGroup, FIELD_BASE(HorizontalOrVerticalLayoutGroup))

 public:
  VerticalLayoutGroup() = default;
  VerticalLayoutGroup(const VerticalLayoutGroup& other) = default;
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace engine
