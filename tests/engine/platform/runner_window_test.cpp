// The runner in a real window (under a private Xvfb): minimising suspends the
// game, and closing the window quits it the way the phone's quit does, prefs
// saved on the way out.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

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

void PushWindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

// Minimises the window at its second frame (restored a moment later from
// another thread) and closes it, as its close button does, at its fourth.
class MinimisesThenCloses : public Behaviour {
  ENGINE_COMPONENT(MinimisesThenCloses)

 public:
  int updates = 0;
  int updatesAtPause = -1, updatesAtResume = -1;
  bool sawQuit = false;
  std::shared_ptr<std::thread> restorer;
  void Update() override {
    ++updates;
    if (updates == 2) {
      PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
      restorer = std::make_shared<std::thread>([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
      });
    }
    if (updates == 4) PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  }
  void OnApplicationPause(bool paused) override { (paused ? updatesAtPause : updatesAtResume) = updates; }
  void OnApplicationQuit() override { sawQuit = true; }
};

TEST(RunnerWindow, MinimisingSuspendsTheGameAndClosingQuitsWithThePrefsSaved) {
  testing_support::XvfbServer xvfb;
  std::string whyNot;
  if (!xvfb.Start(&whyNot)) GTEST_SKIP() << "no X server for the window test: " << whyNot;
  setenv("DISPLAY", xvfb.display().c_str(), 1);

  char pattern[] = "/tmp/craft-window-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  World::Reset();
  [[maybe_unused]] const DesktopLibrariesLeakOnExit desktop;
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
  MinimisesThenCloses* closer = nullptr;
  const int code = runner.Run([&] {
    closer = GameObject::Create("closer")->AddComponent<MinimisesThenCloses>();
    PlayerPrefs::SetInt("lev", 5);
  });
  ASSERT_TRUE(closer->restorer);
  closer->restorer->join();
  EXPECT_EQ(code, 0);
  // No frame ran while the window was minimised.
  EXPECT_EQ(closer->updatesAtPause, 2);
  EXPECT_EQ(closer->updatesAtResume, 2);
  EXPECT_EQ(runner.framesRun(), 4);
  EXPECT_TRUE(closer->sawQuit);
  ASSERT_TRUE(std::filesystem::exists(PlayerPrefs::FilePath()));
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("lev"), 5);
  World::Reset();
  Application::ResetForTests();
  std::filesystem::remove_all(dir);
}

}  // namespace
