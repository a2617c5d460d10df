#include "game/unlock_manager.h"

std::function<void(int)> UnlockManager::onCheckForAutomaticUnlocks;

void UnlockManager::CheckForAutomaticUnlocks(int level) {
  if (onCheckForAutomaticUnlocks) onCheckForAutomaticUnlocks(level);
}
