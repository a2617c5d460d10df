#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/runner.h"

using namespace engine;

namespace {

class QuitsEarly : public Behaviour {
  ENGINE_COMPONENT(QuitsEarly)

 public:
  int updates = 0;
  bool sawQuit = false;
  void Update() override {
    if (++updates == 3) Application::Quit(0);
  }
  void OnApplicationQuit() override { sawQuit = true; }
};

TEST(Runner, RunsTheBudgetStopsOnQuitAndSavesPrefsOnTheWayOut) {
  char pattern[] = "/tmp/craft-runner-XXXXXX";
  std::string dir = mkdtemp(pattern);
  World::Reset();
  RunOptions options;
  options.headless = true;
  options.frames = 100;
  options.persistentDir = dir;
  options.screenshots.push_back({50, "never.png"});
  Log::StartCapture();
  Runner runner(options);
  runner.Setup();
  PlayerPrefs::ResetForTests();
  QuitsEarly* q = nullptr;
  int code = runner.Run([&] {
    q = GameObject::Create("q")->AddComponent<QuitsEarly>();
    PlayerPrefs::SetInt("lev", 3);
  });
  // The screenshot of frame 50 was never reached: said, and the exit code says so.
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Warning,
                                    "Screenshot of frame 50 not written to never.png: the run ended after frame 3"));
  EXPECT_EQ(runner.framesRun(), 3);
  EXPECT_TRUE(q->sawQuit);
  EXPECT_TRUE(std::filesystem::exists(PlayerPrefs::FilePath()));
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("lev"), 3);
  World::Reset();
  Application::ResetForTests();
  Log::StopCapture();
  std::filesystem::remove_all(dir);
}

}  // namespace
