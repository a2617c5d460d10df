// Game::Unlocks: the authored schedules of gift items, lists of (level,
// item) pairs, of which UnlocksIndex picks the one in play.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/scriptable_item.h"

namespace Game {

class Unlocks : public engine::Behaviour {
  ENGINE_COMPONENT(Unlocks)

 public:
  // The item earned on the end screen of the `level`-th level played.
  struct Unlock {
    ENGINE_FIELDS(Unlock, FIELD(level), FIELD(item))
   public:
    int level = 0;
    engine::Ref<ScriptableItem> item;
  };
  struct UnlockList {
    ENGINE_FIELDS(UnlockList, FIELD(name), FIELD(unlocks))
   public:
    std::string name;
    std::vector<Unlock> unlocks;
  };

  ENGINE_FIELDS(Unlocks, FIELD(allUnlocks), FIELD(candidates))

 public:
  // Which schedule plays (remote tunable), wrapped into range.
  static int UnlocksIndex;

  std::vector<UnlockList> allUnlocks;
  // The pool of the schedule-filling tool.
  std::vector<engine::Ref<ScriptableItem>> candidates;

  Unlocks() = default;
  Unlocks(const Unlocks& other) = default;

  // The schedule in play; empty without any.
  const std::vector<Unlock>& GetUnlocks() const;
  // Sorts schedule `index` (-1: the one in play) by level.
  void SortUnlocks(int index);
  // Appends `numToAdd` entries drawn from the shuffled candidates, each a
  // random spacing (both bounds included) after the one before.
  void Fill(int index, int numToAdd, int minSpacing, int maxSpacing);

  void Awake() override;

 private:
  int ActiveIndex() const;
};

}  // namespace Game
