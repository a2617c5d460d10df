/*
 * Shows the bubble's text or picture group to match currentEmotion. Update compares it with
 * lastEmotion and calls RefreshUI only on a change, so a new currentEmotionText alone waits for
 * the next refresh.
 */
#include "game/character_emotion.h"

#include "engine/core/random.h"
#include "support/text/text_manager.h"

void CharacterEmotion::Emotion::AssignTo(engine::Image* image) const {
  if (emotionIndex < 0) emotionIndex = engine::Random::Range(0, 10000);
  if (emotions.empty()) return;
  // The modulo fits the shared index to lists of different lengths: index 7 with 3 pictures shows
  // picture 1.
  if (image) image->set_sprite(emotions[static_cast<std::size_t>(emotionIndex) % emotions.size()].get());
  ++emotionIndex;
}

void CharacterEmotion::OnEnable() {
  lastEmotion = Type::None;
  RefreshUI();
}

void CharacterEmotion::Update() {
  if (currentEmotion != lastEmotion) RefreshUI();
}

void CharacterEmotion::RefreshUI() {
  const bool text = currentEmotion == Type::Text;
  const bool picture = currentEmotion != Type::Text && currentEmotion != Type::None;
  if (emotionTextGroup) emotionTextGroup->SetActive(text);
  if (emotionImageGroup) emotionImageGroup->SetActive(picture);
  if (text && emotionText) emotionText->set_text(Nivo::Txt::TextManager::T(currentEmotionText, "global"));
  if (picture) {
    for (const Emotion& emotion : emotions) {
      if (emotion.type != currentEmotion) continue;
      emotion.AssignTo(emotionImage.get());
      // The first entry of the type wins; a second one would also advance the shared index.
      break;
    }
  }
  lastEmotion = currentEmotion;
}
