/*
 * Turns a level number into the fill of a gauge running from one scheduled gift to the next.
 * FindEntry chooses the target, ComputeProgression derives the fill before and after the level,
 * and Show or Animate puts it on the image, from which SyncPercent takes the text. FindEntry takes
 * the first match, so it relies on the list being in ascending order of level. Show and Animate
 * hide the group first, and it stays hidden when no entry is left.
 */
#include "economy/unlock_ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"

namespace Game {

int UnlockUI::FindEntry(int level) const {
  if (!unlocks) return -1;
  const auto& list = unlocks->GetUnlocks();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].level >= level) return static_cast<int>(i);
  return -1;
}

bool UnlockUI::HasUnlockLeft(int level) const { return FindEntry(level) >= 0; }

void UnlockUI::ComputeProgression(int unlockIndex, int level, float& previousProgression, float& progression) const {
  previousProgression = 0.0f;
  progression = 0.0f;
  if (!unlocks) return;
  const auto& list = unlocks->GetUnlocks();
  if (unlockIndex < 0 || unlockIndex >= static_cast<int>(list.size())) return;
  const int L = list[static_cast<std::size_t>(unlockIndex)].level;
  const int P = unlockIndex > 0 ? list[static_cast<std::size_t>(unlockIndex) - 1].level : 0;
  // Each level fills an equal share of the span. With P = 5 and L = 10, level 7 moves the gauge
  // from 1 - 4/5 = 0.2 to 1 - 3/5 = 0.4, and level 10 moves it from 0.8 to 1.
  if (P < L) {
    const float span = static_cast<float>(L - P);
    previousProgression = 1.0f - std::clamp(static_cast<float>(L - level + 1) / span, 0.0f, 1.0f);
    progression = 1.0f - std::clamp(static_cast<float>(L - level) / span, 0.0f, 1.0f);
  } else {
    engine::Debug::LogError("Wrong setup for UnlockUI: " + gameObject()->name() +
                            " two unlocks have the same level around index: " + std::to_string(unlockIndex));
  }
}

void UnlockUI::SetFill(float v) {
  if (progress) progress->set_fillAmount(v);
}

void UnlockUI::SyncPercent() {
  if (!percent || !progress) return;
  percent->set_text(std::to_string(engine::Mathf::RoundToInt(progress->fillAmount() * 100.0f)) + "%");
}

void UnlockUI::Hide() {
  if (group) group->SetActive(false);
}

void UnlockUI::OnEnable() { Hide(); }

void UnlockUI::Show(int currentLevel) {
  Hide();
  // Looking one level ahead rolls a full gauge over: with entries at 5 and 10, Show(5) aims at 10
  // and rests at 0, which is where Animate(6) starts.
  const int entry = FindEntry(currentLevel + 1);
  if (entry < 0) return;
  if (group) group->SetActive(true);
  float previous = 0.0f, now = 0.0f;
  ComputeProgression(entry, currentLevel, previous, now);
  SetFill(now);
  SyncPercent();
}

ScriptableItem* UnlockUI::Animate(int level, float& animDuration) {
  Hide();
  animDuration = 0.0f;
  const int entry = FindEntry(level);
  if (entry < 0) return nullptr;
  if (group) group->SetActive(true);
  float previous = 0.0f, now = 0.0f;
  ComputeProgression(entry, level, previous, now);
  SetFill(previous);
  SyncPercent();
  const Unlocks::Unlock& unlock = unlocks->GetUnlocks()[static_cast<std::size_t>(entry)];
  engine::Debug::Log("Unlock gauge: " + std::to_string(engine::Mathf::RoundToInt(previous * 100.0f)) + "% -> " +
                     std::to_string(engine::Mathf::RoundToInt(now * 100.0f)) + "% toward " +
                     (unlock.item ? unlock.item->GetShortName() : std::string("nothing")));
  bool animated = false;
  engine::Sequence sequence;
  if (previous < now) {
    animated = true;
    sequence = engine::Tweens::Sequence();
    sequence.SetTarget(this);
    sequence.AppendCallback([] { OnProgressing.Raise(true); });
    // The tween's functions test this reference on each call, so with the image gone they read 0
    // and write nothing.
    engine::Ref<engine::Image> image = progress;
    sequence.Append(engine::Tweens::To([image] { return image ? image->fillAmount() : 0.0f; },
                                       [image](float v) {
                                         if (image) image->set_fillAmount(v);
                                       },
                                       now, progressionAnimDuration)
                        .SetDelay(progressionAnimDelay)
                        .SetEase(progressionAnimEase));
    engine::Ref<UnlockUI> self = this;
    sequence.OnUpdate([self] {
      if (self) self->SyncPercent();
    });
    sequence.AppendCallback([] { OnProgressing.Raise(false); });
    animDuration = progressionAnimDelay + progressionAnimDuration;
  }
  // The comparison can be exact: at the entry's own level the clamped term is 0, so the fill is 1
  // with no rounding.
  if (now < 1.0f) return nullptr;
  if (animated) {
    sequence.AppendInterval(giftPunchDelay);
    sequence.AppendCallback([] { OnBounceGift.Raise(); });
    if (gift)
      sequence.Append(engine::Tweens::DOPunchScale(gift->transform(), giftScalePunch, giftPunchDuration,
                                                   giftPunchVibrato, giftPunchElasticity));
    // The item is returned at once, while the sequence has yet to play, so the caller needs this
    // total. With the default fields it is 0.5 + 0.75 + 0 + 0.5 = 1.75 seconds.
    animDuration += giftPunchDelay + giftPunchDuration;
  }
  if (!unlock.item) {
    engine::Debug::LogError("UnlockUI: " + gameObject()->name() + " unlock item: " + std::to_string(entry) +
                            " is null");
    return nullptr;
  }
  return unlock.item.get();
}

}  // namespace Game
