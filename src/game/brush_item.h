// BrushItem: a brush the painting step offers. Only the asset and its id are
// here so far; the brush catalogue adds its settings.
#pragma once

#include <string>

#include "engine/data/fields.h"
#include "game/scriptable_item.h"

class BrushItem : public ScriptableItem {
  ENGINE_DATA_ASSET(BrushItem)

 public:
  BrushItem() = default;
  BrushItem(const BrushItem& other) = default;
  // The asset's name in lower case.
  std::string GetShortName() const override;
};
