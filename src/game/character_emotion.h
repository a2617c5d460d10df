// CharacterEmotion: the speech bubble over a character's head. It shows a
// text of the "global" table or an emotion picture; the picture's variant
// comes from an index shared by every bubble, so that consecutive customers
// don't show the same one.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"
#include "engine/data/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class CharacterEmotion : public engine::Behaviour {
 public:
  enum class Type { None = 0, Idle = 1, Happy = 2, Neutral = 3, Unhappy = 4, Text = 5 };
  ENGINE_NESTED_ENUM(Type, None, Idle, Happy, Neutral, Unhappy, Text)

  // The pictures of one emotion.
  struct Emotion {
    ENGINE_FIELDS(Emotion, FIELD(type), FIELD(emotions))

   public:
    Type type = Type::None;
    std::vector<engine::Ref<engine::Sprite>> emotions;

    // The variant at the shared index, which then moves on (drawn at random
    // on first use); nothing for an entry without pictures.
    void AssignTo(engine::Image* image) const;

    // Shared by every bubble; -1 until first used.
    static inline int emotionIndex = -1;
  };

 private:
  ENGINE_COMPONENT(CharacterEmotion)
  ENGINE_FIELDS(CharacterEmotion, FIELD(emotionImageGroup), FIELD(emotionImage), FIELD(emotionTextGroup),
                FIELD(emotionText), FIELD(emotions), FIELD(currentEmotion), FIELD(currentEmotionText))

 public:
  engine::Ref<engine::GameObject> emotionImageGroup;
  engine::Ref<engine::Image> emotionImage;
  engine::Ref<engine::GameObject> emotionTextGroup;
  engine::Ref<engine::Text> emotionText;
  std::vector<Emotion> emotions;
  // Set by callers; the bubble follows within a frame.
  Type currentEmotion = Type::None;
  // A key of the "global" table, shown with Type::Text.
  std::string currentEmotionText;
  Type lastEmotion = Type::None;

  void OnEnable() override;
  void Update() override;
  void RefreshUI();
};
