// The window's events, pushed through SDL's own event queue, reach the game
// as the phone's input and notices: the left button is touch 0 at phone
// pixels, the wheel scrolls, Escape and the back button are the back key,
// focus and minimising are notices, and closing quits.
#include "engine/platform/window_input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

::testing::AssertionResult At(Vector2 got, float x, float y) {
  if (std::abs(got.x - x) < 1e-3f && std::abs(got.y - y) < 1e-3f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at (" << got.x << ", " << got.y << "), not (" << x << ", " << y << ")";
}

class Notices : public Behaviour {
  ENGINE_COMPONENT(Notices)
 public:
  std::vector<std::string> seen;
  void OnApplicationFocus(bool focus) override { seen.push_back(focus ? "focus" : "focus lost"); }
  void OnApplicationPause(bool pause) override { seen.push_back(pause ? "pause" : "resume"); }
};

class WindowEvents : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Application::ResetForTests();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A 100 x 200 phone screen in a 400 x 400 window: x 100..300, scale 2.
    input.set_letterbox(Letterbox::Fit(100, 200, 400, 400));
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    TestWorld::TearDown();
  }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    Push(e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
  }
  // Handles what waits in SDL's queue, then runs a frame.
  void Frame() {
    input.PumpEvents();
    Step();
  }

  WindowInput input;
};

TEST_F(WindowEvents, TheLeftButtonIsTouchZeroAtPhonePixels) {
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 200);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_TRUE(At(Input::GetTouch(0).position, 50, 100));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));  // read as the mouse too

  Motion(220, 180);
  Frame();
  EXPECT_TRUE(At(Input::GetTouch(0).position, 60, 110));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);

  // Released over a bar: the touch ends on the screen's edge.
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 350, 180);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(At(Input::GetTouch(0).position, 100, 110));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);

  // A press in a bar is no touch, and its release ends nothing.
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 200);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 200);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(WindowEvents, WheelScrollsAndEscapeOrTheBackButtonIsTheBackKey) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  Push(wheel);
  Key(SDL_KEYDOWN, SDLK_ESCAPE);
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  Key(SDL_KEYUP, SDLK_ESCAPE);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 200, 200);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowEvents, FocusAndMinimisingAreNoticesAndClosingQuits) {
  auto* notices = GameObject::Create("n")->AddComponent<Notices>();
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 200);
  Frame();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // once is enough
  Frame();
  EXPECT_FALSE(Application::isFocused());
  EXPECT_FALSE(input.touching());
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frame();
  EXPECT_EQ(notices->seen, (std::vector<std::string>{"focus lost", "pause", "resume", "focus"}));
  EXPECT_FALSE(Application::quitRequested());
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  input.PumpEvents();
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(Application::quitExitCode(), 0);
}

}  // namespace
