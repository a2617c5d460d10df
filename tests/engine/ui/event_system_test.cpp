/*
 * Feeds pointer, text and key input into small canvases and checks which objects get the events
 * and how buttons, toggles and input fields answer. The input is injected or scripted and takes
 * effect when frames are stepped, so a check comes after Step, StepSeconds or a helper such as
 * Tap. EventSystemTest sets a 1125 x 2436 screen and makes an event system for each test; Hits
 * asks it directly what lies under a point, while Recorder and listeners write down what arrives,
 * in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

// Writes every pointer event it gets, with its object's name.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
  ENGINE_COMPONENT(Recorder)
 public:
  Recorder() = default;
  // Copies the Behaviour part but leaves log null, so a copied Recorder writes nothing until it is
  // given a log.
  Recorder(const Recorder& o) : Behaviour(o) {}
  // Not owned: it points to a list of the test's, which has to outlive the events. Null means
  // nothing is written.
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) {
    if (log) log->push_back(std::string(what) + " " + gameObject()->name());
  }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
};

class EventSystemTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    ASSERT_TRUE(Screen::SetResolution(1125, 2436));
    events = ui::MakeEventSystem();
  }
  Image* Box(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    return ui::MakeRect(name, parent, pos, size)->gameObject()->AddComponent<Image>();
  }
  // Asks the event system directly, without input or a stepped frame, and returns the names in the
  // order of the results, front to back.
  std::vector<std::string> Hits(Vector2 point) {
    PointerEventData data(events);
    data.position = point;
    std::vector<RaycastResult> results;
    events->RaycastAll(data, results);
    std::vector<std::string> names;
    for (const RaycastResult& r : results) names.push_back(r.gameObject->name());
    return names;
  }
  EventSystem* events = nullptr;
};

// Half of 1125 x 2436, so it is where canvas position (0, 0) lands.
const Vector2 kCentre(562.5f, 1218.0f);

TEST_F(EventSystemTest, RaycastOrderAcrossCanvasesDepthTargetsAndGroups) {
  Canvas* low = ui::MakeCanvas("Low", 0);
  Canvas* high = ui::MakeCanvas("High", 5);
  // The four boxes share a centre and have half widths 200, 100, 150 and 50, so a point 180 to the
  // right lies in LowBack alone.
  Box("LowBack", low->transform(), Vector2(0.0f), Vector2(400.0f, 400.0f));
  Box("LowFront", low->transform(), Vector2(0.0f), Vector2(200.0f, 200.0f));
  Image* highBox = Box("HighBox", high->transform(), Vector2(0.0f), Vector2(300.0f, 300.0f));
  Box("HighChild", highBox->transform(), Vector2(0.0f), Vector2(100.0f, 100.0f));
  // Created first but sorted higher: sorting order beats creation order.
  EXPECT_EQ(Hits(kCentre), (std::vector<std::string>{"HighChild", "HighBox", "LowFront", "LowBack"}));
  // Outside the smaller boxes only the big ones are hit.
  EXPECT_EQ(Hits(kCentre + Vector2(180.0f, 0.0f)), (std::vector<std::string>{"LowBack"}));

  // Takes out only HighBox itself; its child is still hit. It stays off for the rest of the test,
  // which is why HighBox is missing from the later lists too.
  highBox->set_raycastTarget(false);
  EXPECT_EQ(Hits(kCentre), (std::vector<std::string>{"HighChild", "LowFront", "LowBack"}));

  // A group that does not block hides its whole branch; one inside that
  // ignores its parents still can't undo a blocking parent.
  auto* group = highBox->gameObject()->AddComponent<CanvasGroup>();
  group->set_blocksRaycasts(false);
  EXPECT_EQ(Hits(kCentre), (std::vector<std::string>{"LowFront", "LowBack"}));
  group->set_blocksRaycasts(true);
  // Below Low's 0, so the canvas that came first is now hit last.
  high->set_sortingOrder(-1);
  EXPECT_EQ(Hits(kCentre), (std::vector<std::string>{"LowFront", "LowBack", "HighChild"}));

  // A disabled canvas is not hit, and neither is an inactive object.
  low->set_enabled(false);
  EXPECT_EQ(Hits(kCentre), (std::vector<std::string>{"HighChild"}));
  highBox->gameObject()->SetActive(false);
  EXPECT_TRUE(Hits(kCentre).empty());
}

TEST_F(EventSystemTest, ButtonClickedByScriptedInput) {
  Canvas* canvas = ui::MakeCanvas();
  Image* img = Box("Play", canvas->transform(), Vector2(0.0f, -300.0f), Vector2(300.0f, 120.0f));
  auto* button = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  std::vector<std::string> log;
  auto* rec = img->gameObject()->AddComponent<Recorder>();
  rec->log = &log;
  Vector2 p;
  ASSERT_TRUE(ui::ScreenCenter("Play", p));
  EXPECT_NEAR(p.x, 562.5f, 1e-3f);
  EXPECT_NEAR(p.y, 918.0f, 1e-3f);
  // Both taps fall within the 0.5 s stepped below. The first is inside the button, which covers x
  // 412.5 to 712.5 and y 858 to 978; the second is outside and must add no down or click.
  auto script = ScriptedInput::Parse("0.05 tap 0 562 918\n0.30 tap 0 100 100\n", "tap.txt");
  ASSERT_TRUE(script);
  Input::AddSource(script);
  StepSeconds(0.5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"enter Play", "down Play", "up Play", "click Play", "exit Play"}));

  // Not interactable: no click, and the tint shows the disabled colour.
  button->set_interactable(false);
  // Tap succeeds even though the button can't be used; only the unchanged count shows that the
  // click was refused.
  ASSERT_TRUE(ui::Tap("Play"));
  EXPECT_EQ(clicks, 1);
  Step(10);
  EXPECT_EQ(img->tint(), button->colors().disabledColor);
  button->set_interactable(true);
  // A press that slides off before release is no click.
  ui::DragFrom(p, Vector2(0.0f, 400.0f), 4);
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(ui::Tap("Play"));
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, PressTintsTheTargetGraphicAndEventsBubbleToParents) {
  Canvas* canvas = ui::MakeCanvas();
  Image* img = Box("Btn", canvas->transform(), Vector2(0.0f), Vector2(300.0f, 300.0f));
  auto* button = img->gameObject()->AddComponent<Button>();
  Image* label = Box("Label", img->transform(), Vector2(0.0f), Vector2(100.0f, 50.0f));
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  Input::InjectPointerDown(0, kCentre);
  Step(20);
  EXPECT_EQ(img->tint(), button->colors().pressedColor);
  EXPECT_TRUE(events->IsPointerOverGameObject());
  EXPECT_TRUE(events->IsPointerOverGameObject(0));
  EXPECT_EQ(events->currentSelectedGameObject(), img->gameObject());
  Input::InjectPointerUp(0, kCentre);
  Step(20);
  // The label was hit; the click went up to the button.
  EXPECT_EQ(clicks, 1);
  // Selected and not normal, because the press selected the button and the release doesn't undo
  // it.
  EXPECT_EQ(img->tint(), button->colors().selectedColor);
  EXPECT_FALSE(events->IsPointerOverGameObject());
  (void)label;
}

TEST_F(EventSystemTest, ToggleSetWithoutNotifyAndGroups) {
  Canvas* canvas = ui::MakeCanvas();
  auto* groupGo = ui::MakeRect("Group", canvas->transform(), Vector2(0.0f), Vector2(600.0f, 200.0f))->gameObject();
  auto* group = groupGo->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    std::string name = "T" + std::to_string(i);
    Image* bg = Box(name.c_str(), groupGo->transform(), Vector2(-200.0f + 200.0f * i, 0.0f), Vector2(150.0f, 150.0f));
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    t->SetIsOnWithoutNotify(false);
    t->set_group(group);
    // name is captured by value because it ends with each turn of the loop; changes outlives the
    // loop and is captured by reference.
    t->onValueChanged().AddListener([&changes, name](bool on) { changes.push_back(name + (on ? " on" : " off")); });
    toggles.push_back(t);
  }
  Step();  // the group makes sure one is on
  EXPECT_TRUE(toggles[0]->isOn());
  changes.clear();

  // The group still turns T0 off, but neither change reaches the listeners.
  toggles[2]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_EQ(group->ActiveToggles().size(), 1u);

  ASSERT_TRUE(ui::Tap("T1"));
  EXPECT_EQ(changes, (std::vector<std::string>{"T2 off", "T1 on"}));
  changes.clear();
  // Tapping the one that is on can't switch it off in a group that forbids it.
  ASSERT_TRUE(ui::Tap("T1"));
  EXPECT_TRUE(toggles[1]->isOn());
  group->set_allowSwitchOff(true);
  changes.clear();
  ASSERT_TRUE(ui::Tap("T1"));
  EXPECT_EQ(changes, (std::vector<std::string>{"T1 off"}));
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(EventSystemTest, InputFieldTakesScriptedTextAndEndsOnReturn) {
  Canvas* canvas = ui::MakeCanvas();
  Image* bg = Box("Name", canvas->transform(), Vector2(0.0f), Vector2(500.0f, 100.0f));
  auto* field = bg->gameObject()->AddComponent<InputField>();
  auto* label = ui::MakeRect("Label", bg->transform(), Vector2(0.0f), Vector2(480.0f, 90.0f))
                    ->gameObject()->AddComponent<Text>();
  field->set_textComponent(label);
  // Counted in characters and not bytes: "Zoé 你好" is 6 characters but 11 bytes in UTF-8, and it is
  // taken whole.
  field->set_characterLimit(8);
  std::vector<std::string> values, ends;
  field->onValueChanged().AddListener([&](std::string v) { values.push_back(v); });
  field->onEndEdit().AddListener([&](std::string v) { ends.push_back(v); });
  ASSERT_TRUE(ui::Tap("Name"));
  EXPECT_TRUE(field->isFocused());
  Input::InjectText("Zoé 你好");
  Step();
  // The backspace removes all three bytes of 好 and the ! brings the text back to 6 characters, so
  // just the first two of the next 11 fit. Both edits come in one step and give one change.
  Input::InjectText("\b!");
  Step();
  Input::InjectText("toolongtext");
  Step();
  Input::InjectKeyDown(KeyCode::Return);
  Step();
  EXPECT_EQ(values, (std::vector<std::string>{"Zoé 你好", "Zoé 你!", "Zoé 你!to"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"Zoé 你!to"}));
  EXPECT_EQ(label->text(), "Zoé 你!to");
  EXPECT_FALSE(field->isFocused());
  // Typing while not focused changes nothing.
  Input::InjectKeyUp(KeyCode::Return);
  Input::InjectText("x");
  Step(2);
  EXPECT_EQ(field->text(), "Zoé 你!to");
}

}  // namespace
