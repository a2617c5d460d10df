// The runner in a real window (under a private Xvfb): closing the window
// quits the game the way the phone's quit does, prefs saved on the way out.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/runner.h"
#include "testing/xvfb.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace engine;

namespace {

// The desktop libraries under SDL2 (X11, D-Bus) keep a few allocations until
// the process ends; the leak check leaves out what they make meanwhile.
struct DesktopLibrariesLeakOnExit {
#if defined(__SANITIZE_ADDRESS__)
  DesktopLibrariesLeakOnExit() { __lsan_disable(); }
  ~DesktopLibrariesLeakOnExit() { __lsan_enable(); }
#endif
};

// Closes the window (as its close button does) at its third frame.
class ClosesTheWindow : public Behaviour {
  ENGINE_COMPONENT(ClosesTheWindow)

 public:
  int updates = 0;
  bool sawQuit = false;
  void Update() override {
    if (++updates != 3) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
  }
  void OnApplicationQuit() override { sawQuit = true; }
};

TEST(RunnerWindow, ClosingTheWindowQuitsAndSavesThePrefs) {
  testing_support::XvfbServer xvfb;
  std::string whyNot;
  if (!xvfb.Start(&whyNot)) GTEST_SKIP() << "no X server for the window test: " << whyNot;
  setenv("DISPLAY", xvfb.display().c_str(), 1);

  char pattern[] = "/tmp/craft-window-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  World::Reset();
  const DesktopLibrariesLeakOnExit desktop;
  RunOptions options;
  options.frames = 600;
  options.persistentDir = dir;
  options.screenWidth = 90;
  options.screenHeight = 160;
  options.windowWidth = 180;
  options.windowHeight = 320;
  Runner runner(options);
  ASSERT_TRUE(runner.Setup());
  ASSERT_TRUE(runner.windowed());
  EXPECT_FALSE(Time::simulated());  // a window plays on the real clock
  PlayerPrefs::ResetForTests();
  ClosesTheWindow* closer = nullptr;
  const int code = runner.Run([&] {
    closer = GameObject::Create("closer")->AddComponent<ClosesTheWindow>();
    PlayerPrefs::SetInt("lev", 5);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(runner.framesRun(), 3);
  EXPECT_TRUE(closer->sawQuit);
  ASSERT_TRUE(std::filesystem::exists(PlayerPrefs::FilePath()));
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("lev"), 5);
  World::Reset();
  Application::ResetForTests();
  std::filesystem::remove_all(dir);
}

}  // namespace
