/*
 * Reads the level reached in each authored skill from the preferences and answers whether the step
 * above it is unlocked.
 */
#include "game/skills.h"

#include "engine/core/ascii_case.h"
#include "engine/data/player_prefs.h"
#include "game/unlock_manager.h"

std::string Skills::Skill::GetLockId(SkillType type, int level) {
  std::string id = engine::EnumName(type) ? engine::EnumName(type) : "";
  for (char& c : id) c = engine::AsciiLower(c);
  // Levels count from 0 while the id names the next level counted from 1, hence + 2: Canon at
  // level 1 gives "canon_3".
  return id + "_" + std::to_string(level + 2);
}

bool Skills::SavedSkill::isUnlocked() const {
  if (!UnlockManager::inst) return false;
  return UnlockManager::inst->GetUnlockType(GetLockId(), UnlockManager::UnlockType::Unlocked) ==
         UnlockManager::UnlockType::Unlocked;
}

// The pointer aims into savedSkills, so do not keep it across an Awake, which refills that list.
const Skills::SavedSkill* Skills::GetSavedSkill(SkillType type) const {
  for (const SavedSkill& saved : savedSkills)
    if (saved.skill.skillType == type) return &saved;
  return nullptr;
}

std::vector<Skills::SavedSkill> Skills::Load(const std::string& prefix) const {
  std::vector<SavedSkill> loaded;
  for (const Skill& skill : skills) {
    const char* name = engine::EnumName(skill.skillType);
    loaded.push_back(SavedSkill{skill, engine::PlayerPrefs::GetInt(prefix + (name ? name : ""), 0)});
  }
  return loaded;
}
