// ScriptableItem: the base of the item data assets (placeable models,
// brushes, tools); each gives its own short name.
#pragma once

#include "engine/data/data_asset.h"
#include "game/item.h"

class ScriptableItem : public engine::DataAsset, public Item {
 public:
  const char* TypeName() const override { return "ScriptableItem"; }

 protected:
  ScriptableItem() = default;
  ScriptableItem(const ScriptableItem& other) = default;
};
