// Prefabs: a data asset listing object templates by index (the cannon
// upgrades and the shop room pick one by skill level).
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"

class Prefabs : public engine::DataAsset {
  ENGINE_DATA_ASSET(Prefabs)
  ENGINE_FIELDS(Prefabs, FIELD(prefabs))

 public:
  struct Prefab {
    ENGINE_FIELDS(Prefab, FIELD(prefab))

   public:
    engine::Ref<engine::GameObject> prefab;
  };

  std::vector<Prefab> prefabs;
};
