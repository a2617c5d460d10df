// The character's idle picks (weights, never twice in a row, a pick that
// finds nothing), its random start when first shown, and the speech
// bubble's texts and shared picture index.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/anim_player.h"
#include "game/character_emotion.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using Type = AnimPlayer::Idle::Type;

// The defaults describe an idle with weight 1 that may repeat.
AnimPlayer::Idle MakeIdle(Type type, const char* state, int weight = 1, bool once = false) {
  AnimPlayer::Idle idle;
  idle.type = type;
  idle.stateName = state;
  idle.weight = weight;
  idle.playMaxOnce = once;
  return idle;
}

class AnimPlayerTest : public testing_support::TestWorld {
 protected:
  // Builds the character while it is inactive, so that the player is enabled only once its idles
  // and animator are in place; enabling is what starts the plain idles. With `active` false the
  // object stays hidden and the test shows it itself.
  AnimPlayer* MakePlayer(std::vector<AnimPlayer::Idle> idles, bool active = true) {
    GameObject* go = GameObject::Create("Character");
    go->SetActive(false);
    auto* animator = go->AddComponent<engine::Animator>();
    // A state name used by a test in this fixture has to be in this list.
    for (const char* s : {"Rest", "Breathe", "Look", "Cheer", "Clap", "Walking"}) animator->AddState(s, 1.0f);
    auto* player = go->AddComponent<AnimPlayer>();
    player->idles = std::move(idles);
    player->anim = animator;
    if (active) go->SetActive(true);
    return player;
  }
};

// Follows a play-once idle that is alone in its type: once it has played, the next pick has no
// candidate, yet the routine still counts as running and blocks unforced requests. The third
// argument of PlayIdle is what forces a change, as the last two calls before the disabling part
// show.
TEST_F(AnimPlayerTest, AnIdleThatPlaysOnceLeavesTheRoutineRegisteredUntilForced) {
  AnimPlayer* p = MakePlayer({MakeIdle(Type::Idle, "Breathe"), MakeIdle(Type::Happy, "Cheer", 1, true)});
  EXPECT_EQ(p->playingAnim, "Breathe");  // enabling starts the plain idles

  p->PlayIdle(Type::Happy, true, true, false);
  EXPECT_EQ(p->playingAnim, "Cheer");
  StepSeconds(2.5);  // past its longest duration: the next happy pick finds nothing
  EXPECT_EQ(p->playingAnim, "Cheer");
  // The still registered routine is the reason the unforced request below changes nothing.
  EXPECT_TRUE(p->hasIdleCoroutine());
  p->PlayIdle(Type::Idle, true, false, false);
  EXPECT_EQ(p->playingAnim, "Cheer");  // unforced requests are ignored
  p->PlayIdle(Type::Idle, true, true, false);
  EXPECT_EQ(p->playingAnim, "Breathe");

  // Disabling forgets the routine too.
  p->PlayIdle(Type::Happy, true, true, false);
  StepSeconds(2.5);
  p->gameObject()->SetActive(false);
  EXPECT_FALSE(p->hasIdleCoroutine());
  // With the routine forgotten, enabling can start the plain idles again without a forced request.
  p->gameObject()->SetActive(true);
  EXPECT_EQ(p->playingAnim, "Breathe");
}

// Checks the weighted pick by frequency and the no-repeat rule by sequence. Weights count only
// within a type: Neutral has 1 and 3, giving shares of 1/4 and 3/4, and the Unhappy weights do not
// enter into it.
TEST_F(AnimPlayerTest, PicksFollowWeightsAndPlayMaxOnceAlternates) {
  // A fixed seed makes the counts the same on each run.
  engine::Random::InitState(7);
  AnimPlayer* p = MakePlayer({MakeIdle(Type::Neutral, "Rest", 1), MakeIdle(Type::Neutral, "Look", 3),
                              MakeIdle(Type::Unhappy, "Clap", 5, true), MakeIdle(Type::Unhappy, "Cheer", 1, true)});
  std::map<std::string, int> picks;
  for (int i = 0; i < 4000; ++i) {
    p->PlayIdle(Type::Neutral, false, true, false);
    ++picks[p->lastIdle()->stateName];
  }
  // For 4000 picks the standard deviation of a share is about 0.007, so 0.03 leaves more than four
  // of them. A state that was not picked reads as 0 from the map and fails here.
  EXPECT_NEAR(picks["Rest"] / 4000.0, 0.25, 0.03);
  EXPECT_NEAR(picks["Look"] / 4000.0, 0.75, 0.03);

  // Both unhappy idles play at most once in a row, whatever their weights.
  std::string previous;
  // With two play-once idles, barring the last one leaves only the other, so they alternate
  // despite weights of 5 and 1. `previous` starts empty, which lets the first pick through.
  for (int i = 0; i < 20; ++i) {
    p->PlayIdle(Type::Unhappy, false, true, false);
    ASSERT_NE(p->lastIdle()->stateName, previous) << "pick " << i;
    previous = p->lastIdle()->stateName;
  }
}

// Separates what SetAnimator settles at once, the speed, from what waits until the object is
// shown, the random position within the state.
TEST_F(AnimPlayerTest, ACharacterCreatedHiddenGetsItsRandomStartWhenShown) {
  engine::Random::InitState(3);
  AnimPlayer* p = MakePlayer({MakeIdle(Type::Idle, "Rest")}, false);
  // The range has to be set before SetAnimator, which draws the speed from it.
  p->minAnimatorSpeed = 0.8f;
  p->maxAnimatorSpeed = 1.2f;
  p->SetAnimator(p->anim.get(), true);
  EXPECT_EQ(p->anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_GE(p->anim->speed, 0.8f);
  EXPECT_LE(p->anim->speed, 1.2f);
  // The drawn speed is also kept as the default, so the two match exactly.
  EXPECT_EQ(p->anim->speed, p->defaultAnimSpeed);
  p->gameObject()->SetActive(true);
  EXPECT_GT(p->anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimPlayerTest, ExplicitAnimationsStopTheIdlesAndRepeatOnlyWhenForced) {
  AnimPlayer* p = MakePlayer({MakeIdle(Type::Idle, "Breathe")});
  p->PlayAnim("Walking", 0.0f);
  EXPECT_EQ(p->anim->GetCurrentAnimatorStateInfo(0).name, "Walking");
  EXPECT_FALSE(p->hasIdleCoroutine());
  // Moves the state off zero, so that an unwanted restart would show in the comparison below.
  StepSeconds(0.5);
  const float t = p->anim->GetCurrentAnimatorStateInfo(0).normalizedTime;
  p->PlayAnim("Walking", 0.0f);
  // Exact equality holds because no frame runs between the two readings.
  EXPECT_EQ(p->anim->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
  p->PlayAnim("Walking", 0.0f, true, 0.0f);
  EXPECT_EQ(p->anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  // An empty name is ignored even when forced.
  p->PlayAnim("", 0.0f, true);
  EXPECT_EQ(p->playingAnim, "Walking");
}

class CharacterEmotionTest : public testing_support::TestWorld {
 protected:
  // Builds a bubble with one Happy entry holding the given sprites; an empty list gives an entry
  // without pictures. The bubble stays inactive until its groups and entries are assigned, so
  // enabling it finds them all set.
  CharacterEmotion* MakeBubble(std::vector<engine::Sprite*> happy) {
    GameObject* go = GameObject::Create("Bubble");
    go->SetActive(false);
    auto* bubble = go->AddComponent<CharacterEmotion>();
    GameObject* imageGroup = GameObject::Create("Image group");
    engine::RectTransform::Ensure(imageGroup);
    bubble->emotionImageGroup = imageGroup;
    bubble->emotionImage = imageGroup->AddComponent<engine::Image>();
    GameObject* textGroup = GameObject::Create("Text group");
    engine::RectTransform::Ensure(textGroup);
    bubble->emotionTextGroup = textGroup;
    bubble->emotionText = textGroup->AddComponent<engine::Text>();
    CharacterEmotion::Emotion entry;
    entry.type = CharacterEmotion::Type::Happy;
    for (engine::Sprite* s : happy) entry.emotions.emplace_back(s);
    bubble->emotions.push_back(entry);
    go->SetActive(true);
    return bubble;
  }
};

TEST_F(CharacterEmotionTest, ConsecutiveBubblesShareThePictureIndex) {
  // The index is static and outlives each bubble, so it is reset here to keep earlier tests from
  // shifting the sequence.
  CharacterEmotion::Emotion::emotionIndex = -1;
  engine::Sprite* a = world().CreateAsset<engine::Sprite>();
  engine::Sprite* b = world().CreateAsset<engine::Sprite>();
  std::vector<engine::Sprite*> shown;
  for (int i = 0; i < 3; ++i) {
    CharacterEmotion* bubble = MakeBubble({a, b});
    bubble->currentEmotion = CharacterEmotion::Type::Happy;
    Step(1);
    EXPECT_TRUE(bubble->emotionImageGroup->activeSelf());
    EXPECT_FALSE(bubble->emotionTextGroup->activeSelf());
    shown.push_back(bubble->emotionImage->sprite());
  }
  EXPECT_GE(CharacterEmotion::Emotion::emotionIndex, 3);
  // With two sprites, a shared index that moves on by one per bubble gives a, b, a or b, a, b. The
  // checks accept either, as they do not fix which sprite comes first.
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_EQ(shown[0], shown[2]);
}

TEST_F(CharacterEmotionTest, TextAndNoneShowTheirGroups) {
  CharacterEmotion* bubble = MakeBubble({});
  bubble->currentEmotion = CharacterEmotion::Type::Text;
  // The leading # is not displayed: the label must read "Hello".
  bubble->currentEmotionText = "#Hello";
  Step(1);
  EXPECT_TRUE(bubble->emotionTextGroup->activeSelf());
  EXPECT_FALSE(bubble->emotionImageGroup->activeSelf());
  EXPECT_EQ(bubble->emotionText->text(), "Hello");
  // The image group is shown even though there is no sprite to put in it.
  bubble->currentEmotion = CharacterEmotion::Type::Happy;  // an entry without pictures
  Step(1);
  EXPECT_TRUE(bubble->emotionImageGroup->activeSelf());
  bubble->currentEmotion = CharacterEmotion::Type::None;
  Step(1);
  EXPECT_FALSE(bubble->emotionTextGroup->activeSelf());
  EXPECT_FALSE(bubble->emotionImageGroup->activeSelf());
}

}  // namespace
