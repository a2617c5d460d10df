// RemoteConfigPlaceholder: stands in the scene "main" where the remote
// configuration goes until it is built. When it is created it copies the two
// remote values the game flow reads, the level set and the surprise switch,
// into GameManager's tunables, so it must come before the GameManager in the
// scene.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

class RemoteConfigPlaceholder : public engine::Behaviour {
  ENGINE_COMPONENT(RemoteConfigPlaceholder)
  ENGINE_FIELDS(RemoteConfigPlaceholder, FIELD(levelsKey), FIELD(surpriseKey))

 public:
  // Read from the preferences as "Remote_" + key (an int: GameManager::LevelsIndex).
  std::string levelsKey = "levels";
  // Asked of the publisher SDK (a bool: GameManager::AlwaysSurprise).
  std::string surpriseKey = "surprise";

  bool configApplied = false;

  // Copies the values once; a missing value keeps the tunable as it is.
  void ApplyConfig();

  void Awake() override { ApplyConfig(); }
};
