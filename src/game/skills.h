// Skills: the store of skill levels (shop, offline gains, cannon). So far it
// holds the authored skills and the level reached in each, read from the
// preferences, with the queries the menu's upgrade tag needs: whether the
// next level can be bought and its unlock id.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

enum class SkillType { Shop = 0, OfflineGains = 1, Canon = 2 };
ENGINE_ENUM(SkillType, Shop, OfflineGains, Canon)

class Skills : public engine::Behaviour {
 public:
  struct SkillModifier {
    ENGINE_FIELDS(SkillModifier, FIELD(name), FIELD(value))
   public:
    std::string name;
    float value = 0.0f;
  };
  struct SkillLevel {
    ENGINE_FIELDS(SkillLevel, FIELD(modifiers))
   public:
    std::vector<SkillModifier> modifiers;
  };
  struct Skill {
    ENGINE_FIELDS(Skill, FIELD(skillType), FIELD(levels))
   public:
    SkillType skillType = SkillType::Shop;
    std::vector<SkillLevel> levels;

    // The unlock id of the step up from `level`: "shop_2" for level 0.
    static std::string GetLockId(SkillType type, int level);
  };
  // A skill with the level reached (0-based).
  struct SavedSkill {
    Skill skill;
    int level = 0;

    bool isUpgradable() const { return level < static_cast<int>(skill.levels.size()) - 1; }
    // The next level's item is unlocked in the unlock store.
    bool isUnlocked() const;
    std::string GetLockId() const { return Skill::GetLockId(skill.skillType, level); }
  };

 private:
  ENGINE_COMPONENT(Skills)
  ENGINE_FIELDS(Skills, FIELD(skills), FIELD(savePrefix))

 public:
  std::vector<Skill> skills;
  std::string savePrefix = "s_";

  // One per authored skill, in authored order.
  const std::vector<SavedSkill>& GetSavedSkills() const { return savedSkills; }
  const SavedSkill* GetSavedSkill(SkillType type) const;
  // A saved skill per authored skill, its level read from prefix + type name.
  std::vector<SavedSkill> Load(const std::string& prefix) const;

  void Awake() override { savedSkills = Load(savePrefix); }

 private:
  std::vector<SavedSkill> savedSkills;
};
