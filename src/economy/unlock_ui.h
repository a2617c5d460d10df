// Game::UnlockUI: the gauge of the end-of-level screen that fills, level by
// level, toward the next scheduled gift item and hands the item over when
// it is full.
#pragma once

#include "economy/unlocks.h"
#include "engine/anim/ease.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Game {

class UnlockUI : public engine::Behaviour {
  ENGINE_COMPONENT(UnlockUI)
  ENGINE_FIELDS(UnlockUI, FIELD(unlocks), FIELD(group), FIELD(progress), FIELD(percent), FIELD(gift),
                FIELD(giftScalePunch), FIELD(giftPunchDuration), FIELD(giftPunchDelay), FIELD(giftPunchVibrato),
                FIELD(giftPunchElasticity), FIELD(progressionAnimDuration), FIELD(progressionAnimDelay),
                FIELD(progressionAnimEase))

 public:
  engine::Ref<Unlocks> unlocks;
  engine::Ref<engine::GameObject> group;
  engine::Ref<engine::Image> progress;
  engine::Ref<engine::Text> percent;
  engine::Ref<engine::GameObject> gift;
  engine::Vector3 giftScalePunch{1.0f, 1.0f, 1.0f};
  float giftPunchDuration = 0.5f;
  float giftPunchDelay = 0.0f;
  int giftPunchVibrato = 10;
  float giftPunchElasticity = 0.5f;
  float progressionAnimDuration = 0.75f;
  float progressionAnimDelay = 0.5f;
  engine::Ease progressionAnimEase = engine::Ease::OutQuad;

  static inline engine::Event<bool> OnProgressing;
  static inline engine::Event<> OnBounceGift;

  UnlockUI() = default;
  UnlockUI(const UnlockUI& other) = default;

  // Some scheduled entry is at `level` or later.
  bool HasUnlockLeft(int level) const;
  // The gauge at rest, as it was before the level `currentLevel` was played.
  void Show(int currentLevel);
  // The gauge's move for the `level`-th level finished; the item when the
  // gauge becomes full, else none. `animDuration` is how long it moves.
  ScriptableItem* Animate(int level, float& animDuration);
  void Hide();
  void SyncPercent();
  void ComputeProgression(int unlockIndex, int level, float& previousProgression, float& progression) const;

  void OnEnable() override;

 private:
  // The first entry at `level` or later, or -1.
  int FindEntry(int level) const;
  void SetFill(float v);
};

}  // namespace Game
