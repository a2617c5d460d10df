/*
 * Stores lists of gift entries and serves the one chosen by the static UnlocksIndex, which all
 * instances share. Reading and sorting the list in play both go through ActiveIndex, and Awake
 * puts that list in order by level for readers that search it front to back.
 */
#include "economy/unlocks.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "support/helpers/helpers.h"

namespace Game {

int Unlocks::UnlocksIndex = 1;

int Unlocks::ActiveIndex() const {
  const int count = static_cast<int>(allUnlocks.size());
  if (count == 0) return -1;
  // The second modulo brings negative indexes into range: with 3 schedules, -1 gives -1 + 3 = 2,
  // and 4 gives 1.
  return ((UnlocksIndex % count) + count) % count;
}

const std::vector<Unlocks::Unlock>& Unlocks::GetUnlocks() const {
  static const std::vector<Unlock> none;
  const int index = ActiveIndex();
  return index < 0 ? none : allUnlocks[static_cast<std::size_t>(index)].unlocks;
}

void Unlocks::SortUnlocks(int index) {
  if (index == -1) index = ActiveIndex();
  if (index < 0 || index >= static_cast<int>(allUnlocks.size())) return;
  auto& list = allUnlocks[static_cast<std::size_t>(index)].unlocks;
  std::stable_sort(list.begin(), list.end(), [](const Unlock& a, const Unlock& b) { return a.level < b.level; });
}

void Unlocks::Fill(int index, int numToAdd, int minSpacing, int maxSpacing) {
  if (candidates.empty()) return;
  if (index < 0) return;
  if (index >= static_cast<int>(allUnlocks.size())) allUnlocks.resize(static_cast<std::size_t>(index) + 1);
  // Sorting first makes the last entry the highest level, from which the new ones count on.
  SortUnlocks(index);
  auto& list = allUnlocks[static_cast<std::size_t>(index)].unlocks;
  if (list.empty()) {
    engine::Debug::LogError("Unlocks: schedule " + std::to_string(index) + " needs a first entry to fill from");
    return;
  }
  list.reserve(list.size() + static_cast<std::size_t>(std::max(numToAdd, 0)));
  std::vector<engine::Ref<ScriptableItem>> shuffled = candidates;
  Nivo::Helpers::Helpers::Shuffle(shuffled, 2 * static_cast<int>(shuffled.size()));
  int level = list.back().level;
  for (int k = 0; k < numToAdd; ++k) {
    // The upper bound of Range is exclusive, hence the + 1: after level 10, spacings 3 to 5 give
    // 13 to 15.
    level += engine::Random::Range(minSpacing, maxSpacing + 1);
    list.push_back(Unlock{level, shuffled[static_cast<std::size_t>(k) % shuffled.size()]});
  }
}

void Unlocks::Awake() { SortUnlocks(-1); }

}  // namespace Game
