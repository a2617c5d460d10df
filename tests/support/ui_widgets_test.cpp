// Labels that translate themselves, the step dots, the sliding panel and the
// animated progress value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/text/text_locale.h"
#include "support/text/text_manager.h"
#include "support/ui/auto_translate.h"
#include "support/ui/disable_auto_translate.h"
#include "support/ui/force_auto_translate.h"
#include "support/ui/progressor.h"
#include "support/ui/simple_ui_animator.h"
#include "support/ui/steps_widget.h"
#include "support/ui/text_mesh_progressor_target.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Text;
using Nivo::Txt::TextManager;
using Nivo::UI::AutoTranslate;

class UIWidgetsTest : public testing_support::TestWorld {
 protected:
  // Both classes keep static state, the registered manager and the record of translated labels,
  // which would otherwise carry over between tests.
  void SetUp() override {
    TestWorld::SetUp();
    TextManager::ResetForTests();
    AutoTranslate::ResetForTests();
  }
  void MakeTextManager() {
    GameObject* go = GameObject::Create("TextManager");
    go->SetActive(false);
    auto* manager = go->AddComponent<TextManager>();
    go->SetActive(true);
    Nivo::Txt::TextLocale locale;
    ASSERT_TRUE(locale.LoadLanguageData("Key;English\nplay;Play\nvip;Very important\n", "english", true,
                                        "lockit/global"));
    // The table is stored after activation, so it replaces anything the manager may have loaded
    // under that name.
    manager->localeTable["global"] = std::move(locale);
  }
  // Makes a label with its text already set. An inactive one lets a test add components before
  // they wake, or check that hidden labels are reached.
  Text* Label(const char* name, const char* text, bool active = true) {
    GameObject* go = GameObject::Create(name);
    engine::RectTransform::Ensure(go);
    auto* label = go->AddComponent<Text>();
    label->set_text(text);
    go->SetActive(active);
    return label;
  }
};

TEST_F(UIWidgetsTest, SweepTranslatesEachLabelOnceAndSkipsMarkedOnes) {
  MakeTextManager();
  Text* title = Label("title", "play");
  Text* hidden = Label("hidden", "play", false);
  Text* kept = Label("kept", "play");
  kept->gameObject()->AddComponent<Nivo::UI::DisableAutoTranslate>();

  // Adding the component runs the sweep at once, so the labels and the marker must exist before
  // this line. Inactive labels are swept too.
  GameObject::Create("sweep")->AddComponent<AutoTranslate>();
  EXPECT_EQ(title->text(), "Play");
  EXPECT_EQ(hidden->text(), "Play");
  EXPECT_EQ(kept->text(), "play");

  // Code writes a text that happens to be a key; a second sweep leaves it.
  title->set_text("vip");
  // The sweep remembers which labels it has handled, across separate AutoTranslate objects.
  // Without that, vip would turn into Very important here.
  GameObject::Create("second sweep")->AddComponent<AutoTranslate>();
  EXPECT_EQ(title->text(), "vip");
  // A label made after the first sweep is translated by the second.
  Text* late = Label("late", "play");
  GameObject::Create("third sweep")->AddComponent<AutoTranslate>();
  EXPECT_EQ(late->text(), "Play");
}

TEST_F(UIWidgetsTest, SweepWithoutTextManagerDoesNothing) {
  Text* title = Label("title", "play");
  GameObject::Create("sweep")->AddComponent<AutoTranslate>();
  // The key stays as it was. A lookup without a manager would have given <global/play>, so the
  // sweep must stop before it translates.
  EXPECT_EQ(title->text(), "play");
}

TEST_F(UIWidgetsTest, ForceTranslateWaitsForATextThenTranslatesOnce) {
  MakeTextManager();
  Text* label = Label("label", "", false);
  auto* force = label->gameObject()->AddComponent<Nivo::UI::ForceAutoTranslate>();
  label->gameObject()->SetActive(true);
  // Activation with an empty text does not use up the one translation; the flag stays false and
  // the next activation tries again.
  EXPECT_FALSE(force->translated);

  label->gameObject()->SetActive(false);
  label->set_text("play");
  label->gameObject()->SetActive(true);
  EXPECT_TRUE(force->translated);
  EXPECT_EQ(label->text(), "Play");

  label->gameObject()->SetActive(false);
  label->set_text("vip");
  label->gameObject()->SetActive(true);
  // Once the flag is set, later activations leave the label alone, even when its new text is a
  // key.
  EXPECT_EQ(label->text(), "vip");
}

TEST_F(UIWidgetsTest, StepDotsFollowTheActiveStepAlsoAfterARebuild) {
  auto& world = engine::World::Get();
  engine::Sprite* done = world.CreateAsset<engine::Sprite>();
  engine::Sprite* active = world.CreateAsset<engine::Sprite>();
  engine::Sprite* coming = world.CreateAsset<engine::Sprite>();
  GameObject* dotGo = GameObject::Create("dot");
  engine::RectTransform::Ensure(dotGo);
  // The leading colons are needed because Step alone names the fixture's method that advances
  // frames.
  auto* dot = dotGo->AddComponent<::Step>();
  dot->image = dotGo->AddComponent<engine::Image>();
  dot->validatedSprite = done;
  dot->activeSprite = active;
  dot->comingSprite = coming;
  // The dot is a template for the row to copy, so it is switched off and does not act as a step
  // itself.
  dotGo->SetActive(false);

  GameObject* rowGo = GameObject::Create("row");
  engine::RectTransform::Ensure(rowGo);
  auto* row = rowGo->AddComponent<StepsWidget>();
  row->prefab = dot;

  // Spells the row as letters, one for each dot: V for validated, A for active, C for coming and -
  // for any other sprite.
  auto shown = [&] {
    std::string s;
    for (const engine::Ref<::Step>& step : row->GetSteps()) {
      engine::Sprite* sprite = step->image->sprite();
      s += sprite == done ? 'V' : sprite == active ? 'A' : sprite == coming ? 'C' : '-';
    }
    return s;
  };

  row->InitWith(4);
  ASSERT_EQ(row->GetNumSteps(), 4);
  EXPECT_EQ(rowGo->transform()->childCount(), 4);
  // Steps count from zero: with 2 active, dots 0 and 1 are validated, 2 is active and 3 is coming,
  // which reads VVAC. The sprites are checked after one frame has passed.
  row->activeStep = 2;
  Step(1);
  EXPECT_EQ(shown(), "VVAC");
  // One past the last index, 3, marks the whole row as done.
  row->activeStep = 4;
  Step(1);
  EXPECT_EQ(shown(), "VVVV");

  // A restart rebuilds the row while activeStep stays the same.
  row->InitWith(3);
  EXPECT_EQ(rowGo->transform()->childCount(), 3);
  // The value is the same as before the rebuild, so refreshing on a change of activeStep alone
  // would leave the new dots unpainted. Three children, not seven, show that the old dots were
  // removed.
  row->activeStep = 4;
  Step(1);
  EXPECT_EQ(shown(), "VVV");
}

TEST_F(UIWidgetsTest, PanelSlidesInFromItsEdgeAndRestartsFromTheOffset) {
  GameObject* go = GameObject::Create("panel");
  // The panel is inactive while its resting place and edge are set, because activation starts the
  // slide.
  go->SetActive(false);
  auto* rect = engine::RectTransform::Ensure(go);
  rect->set_anchoredPosition({100.0f, 50.0f});
  auto* slide = go->AddComponent<SimpleUIAnimator>();
  slide->appearZone = SimpleUIAnimator::AppearZone::Left;
  go->SetActive(true);

  // The panel rests at x = 100 and starts 250 units to the left, at 100 - 250 = -150.
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -150.0f);
  EXPECT_TRUE(slide->isAnimating());
  StepSeconds(0.2);
  EXPECT_GT(rect->anchoredPosition().x, -150.0f);
  // The restart goes back to the offset and not on from the present place. The resting place is
  // kept from the start, so the panel still ends at 100 although it was interrupted halfway.
  slide->Animate(true);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -150.0f);
  StepSeconds(0.6);
  EXPECT_FALSE(slide->isAnimating());
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100.0f);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 50.0f);

  slide->ReverseAnimate(true);
  EXPECT_TRUE(slide->isReverseAnimating());
  // Snap jumps to the end of the running animation, which for the reverse one is the offset
  // position.
  slide->Snap();
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -150.0f);
}

TEST_F(UIWidgetsTest, ProgressContinuesFromTheShownValueIntoItsTexts) {
  GameObject* go = GameObject::Create("bar");
  auto* label = go->AddComponent<Text>();
  auto* target = go->AddComponent<TextMeshProgressorTarget>();
  target->textMeshPro = label;
  target->multiplier = 100.0f;
  target->suffix = "%";
  auto* progress = go->AddComponent<Progressor>();
  progress->progressorTargets.emplace_back(target);
  progress->Time = 1.0f;

  // Without animation the value reaches the texts in the same call, with no frame stepped: 0.42
  // times 100 plus the suffix gives 42%.
  progress->SetValue(0.42f, false);
  EXPECT_EQ(label->text(), "42%");
  progress->SetValue(1.0f, true);
  // Half of the one second tween, so the value has to lie strictly between its ends.
  StepSeconds(0.5);
  const float midway = progress->GetCurrentValue();
  EXPECT_GT(midway, 0.42f);
  EXPECT_LT(midway, 1.0f);
  progress->SetValue(0.0f, true);
  Step(1);
  // The new tween starts where the bar is, not at the old target.
  EXPECT_LE(progress->GetCurrentValue(), midway);
  // One frame is a sixtieth of the tween, so a drop below half of the midway value would mean a
  // jump.
  EXPECT_GT(progress->GetCurrentValue(), 0.5f * midway);
  // Slightly longer than the tween, so that it has surely ended.
  StepSeconds(1.1);
  EXPECT_FLOAT_EQ(progress->GetCurrentValue(), 0.0f);
  EXPECT_EQ(label->text(), "0%");
  EXPECT_FLOAT_EQ(progress->TargetValue(), 0.0f);
}

}  // namespace
