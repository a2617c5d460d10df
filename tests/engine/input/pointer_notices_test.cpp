// Pointer notices on colliders with a fake raycaster: their order over a
// press, drag and release, hovering with a mouse, and targets that go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "testing/test_world.h"

using engine::GameObject;
using engine::Input;
using engine::Vector2;

namespace {

// One log shared by the recorders on A and B, so the order between the two objects can be checked.
// It lives as long as the program, which is why SetUp empties it.
std::vector<std::string>& Notices() {
  static std::vector<std::string> notices;
  return notices;
}

class NoticeRecorder : public engine::Behaviour {
  ENGINE_COMPONENT(NoticeRecorder)

 public:
  // Off by default: a notice for each hovered frame would otherwise fill the lists of the other
  // tests.
  bool recordOver = false;
  bool destroyOnDown = false;
  void OnMouseEnter() override { Note("Enter"); }
  void OnMouseExit() override { Note("Exit"); }
  void OnMouseOver() override {
    if (recordOver) Note("Over");
  }
  void OnMouseDown() override {
    Note("Down");
    // The notice is recorded before the object is destroyed, so the test can see that Down arrived
    // and that nothing came after it.
    if (destroyOnDown) Destroy(gameObject());
  }
  void OnMouseDrag() override { Note("Drag"); }
  void OnMouseUp() override { Note("Up"); }
  void OnMouseUpAsButton() override { Note("UpAsButton"); }

 private:
  void Note(const char* what) { Notices().push_back(gameObject()->name() + "." + what); }
};

class PointerNoticesTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Notices().clear();
    Input::Reset();
    a = GameObject::Create("A");
    b = GameObject::Create("B");
    a->AddComponent<NoticeRecorder>();
    b->AddComponent<NoticeRecorder>();
    // A covers x < 100, B covers 100 <= x < 200, nothing beyond.
    Input::set_pointerRaycaster([this](Vector2 p) -> GameObject* {
      if (p.x < 100) return a.get();
      if (p.x < 200) return b.get();
      return nullptr;
    });
  }
  // Swapping empties the log, so each check covers just the notices since the previous Take().
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Notices());
    return out;
  }
  // Handles: the raycaster must not hand out an object that is gone.
  engine::Ref<GameObject> a;
  engine::Ref<GameObject> b;
};

using List = std::vector<std::string>;

TEST_F(PointerNoticesTest, ATapOnAnObject) {
  Input::InjectPointerDown(0, Vector2(50, 50));
  Step();
  EXPECT_EQ(Take(), (List{"A.Enter", "A.Down"}));
  Input::InjectPointerMove(0, Vector2(60, 50));
  // One move but two frames give two Drags: the notice repeats for each frame the press is held,
  // whether or not the finger moves.
  Step(2);
  EXPECT_EQ(Take(), (List{"A.Drag", "A.Drag"}));
  Input::InjectPointerUp(0, Vector2(60, 50));
  Step();
  EXPECT_EQ(Take(), (List{"A.Up", "A.UpAsButton"}));
  Step(2);
  EXPECT_EQ(Take(), (List{"A.Exit"}));  // the finger has gone
}

TEST_F(PointerNoticesTest, AReleaseElsewhereIsNoButtonPress) {
  Input::InjectPointerDown(0, Vector2(50, 50));
  Step();
  Input::InjectPointerMove(0, Vector2(150, 50));
  Step();
  // The hover changes first, then Drag goes to A, where the press began, even though the finger is
  // now over B.
  EXPECT_EQ(Take(), (List{"A.Enter", "A.Down", "A.Exit", "B.Enter", "A.Drag"}));
  Input::InjectPointerUp(0, Vector2(150, 50));
  Step(2);
  // Up also goes to A. There is no UpAsButton, since the release is not over the pressed object,
  // and B gets just the Exit.
  EXPECT_EQ(Take(), (List{"A.Up", "B.Exit"}));
}

TEST_F(PointerNoticesTest, APressThatStartsOnNothingDragsNothing) {
  Input::InjectPointerDown(0, Vector2(500, 50));
  Step();
  // Sliding onto A with the finger already down gives Enter, but neither Down nor, at the release,
  // Up: the press belongs to no object.
  Input::InjectPointerMove(0, Vector2(50, 50));
  Step(2);
  Input::InjectPointerUp(0, Vector2(50, 50));
  Step(2);
  EXPECT_EQ(Take(), (List{"A.Enter", "A.Exit"}));
}

TEST_F(PointerNoticesTest, AMouseHoversWithoutAPress) {
  a->GetComponent<NoticeRecorder>()->recordOver = true;
  Input::set_mousePresent(true);
  Input::InjectMouseMove(Vector2(10, 10));
  Step(2);
  Input::InjectMouseMove(Vector2(300, 10));
  Step(2);
  // Over starts in the same frame as Enter, so two frames on A give two Overs. The frame that
  // leaves A gives Exit without another Over.
  EXPECT_EQ(Take(), (List{"A.Enter", "A.Over", "A.Over", "A.Exit"}));
}

TEST_F(PointerNoticesTest, DisabledAndDestroyedTargetsGetNothing) {
  b->GetComponent<NoticeRecorder>()->set_enabled(false);
  Input::InjectPointerDown(0, Vector2(150, 50));
  Step();
  Input::InjectPointerUp(0, Vector2(150, 50));
  Step(2);
  EXPECT_EQ(Take(), List{});

  a->GetComponent<NoticeRecorder>()->destroyOnDown = true;
  Input::InjectPointerDown(1, Vector2(50, 50));
  Step();
  // A is gone by now, so the release brings it no Up, no UpAsButton and no Exit.
  Input::InjectPointerUp(1, Vector2(50, 50));
  Step(2);
  EXPECT_EQ(Take(), (List{"A.Enter", "A.Down"}));
}

TEST_F(PointerNoticesTest, NoRaycasterNoNotices) {
  // A null raycaster removes the one from SetUp. The press below is at a spot where A would have
  // been hit.
  Input::set_pointerRaycaster(nullptr);
  EXPECT_FALSE(Input::hasPointerRaycaster());
  Input::InjectPointerDown(0, Vector2(50, 50));
  Step();
  EXPECT_EQ(Take(), List{});
}

}  // namespace
