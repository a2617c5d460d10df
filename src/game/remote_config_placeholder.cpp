/*
 * Copies the stored level set and the SDK's surprise switch into GameManager's statics, once per
 * component.
 */
#include "game/remote_config_placeholder.h"

#include "engine/core/log.h"
#include "engine/data/player_prefs.h"
#include "game/game_manager.h"
#include "sdk/remote_config_helper.h"

void RemoteConfigPlaceholder::ApplyConfig() {
  if (configApplied) return;
  // With the default key the preference read is "Remote_levels"; the tunable's present value is
  // the fallback.
  GameManager::LevelsIndex = engine::PlayerPrefs::GetInt("Remote_" + levelsKey, GameManager::LevelsIndex);
  GameManager::AlwaysSurprise = RemoteConfigHelper::GetBool(surpriseKey, GameManager::AlwaysSurprise);
  engine::Debug::Log("Applying remote config: level set " + std::to_string(GameManager::LevelsIndex) +
                     ", surprise levels " + (GameManager::AlwaysSurprise ? "on" : "off"));
  configApplied = true;
}
