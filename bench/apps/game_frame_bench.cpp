// The game's own frames on the default 1125 x 2436 screen. BM_FirstLevelFrame
// boots the game from the build's data folder, plays into the first level
// (environment, item, overlay UI) and then times drawing one frame (cameras
// and UI) with 8 threads. BM_HeadlessRun times whole `craft --headless
// --seconds 60` processes, without and with --render-every-frame; the
// "x_real_time" counter is the seconds played per second of wall time.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/asset_loaders.h"
#include "engine/data/player_prefs.h"
#include "engine/data/scene_manager.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_threads.h"
#include "engine/render/render_types.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "support/support_types.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

void BM_FirstLevelFrame(benchmark::State& state) {
  const fs::path data = BuildDir() / "data";
  if (!fs::is_directory(data / "Scenes")) {
    state.SkipWithError("no game content in the build's data folder");
    return;
  }
  const fs::path persistent = fs::temp_directory_path() / "craft_game_frame_bench";
  fs::remove_all(persistent);
  engine::World::Reset();
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Application::set_streamingAssetsPath(data.string());
  engine::Application::set_persistentDataPath(persistent.string());
  engine::PlayerPrefs::ResetForTests();
  engine::Time::UseSimulatedClock(1.0 / 60.0);
  engine::Screen::SetResolution(1125, 2436);
  engine::RegisterAssetLoaders();
  engine::RegisterRenderTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterUITypes();
  RegisterSupportTypes();
  RegisterGameTypes();
  engine::RenderPipeline::set_drawScreenEveryFrame(false);
  engine::SceneManager::LoadScene("boot");
  // Into the first level: a fresh player starts playing at once.
  // Half a second after play starts (the same frame on every run).
  auto playing = [] {
    GameManager* m = GameManager::inst.get();
    return m && !m->isBuilding() && m->GetState() == GameManager::State::Playing;
  };
  for (int frame = 0; frame < 600 && !playing(); ++frame) engine::World::Get().Frame();
  for (int frame = 0; frame < 30; ++frame) engine::World::Get().Frame();
  GameManager* manager = GameManager::inst.get();
  if (!manager || manager->GetState() != GameManager::State::Playing) {
    state.SkipWithError("the first level did not start");
    engine::World::Reset();
    return;
  }
  engine::RenderPipeline::set_drawScreenEveryFrame(true);
  engine::RenderThreads::set_threadCount(static_cast<int>(state.range(0)));
  engine::RenderPipeline::RenderFrame();
  for (auto _ : state) {
    engine::RenderPipeline::RenderFrame();
    benchmark::DoNotOptimize(engine::RenderPipeline::screen()->texels().data());
  }
  state.counters["ui_graphics"] = engine::UISystem::graphicsDrawnLastFrame();
  engine::World::Reset();
  fs::remove_all(persistent);
}
BENCHMARK(BM_FirstLevelFrame)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds of wall time of one craft process.
double RunCraft(const std::vector<std::string>& extra) {
  const std::string craft = (BuildDir() / "apps" / "craft" / "craft").string();
  const std::string persistent = (fs::temp_directory_path() / "craft_headless_bench").string();
  fs::remove_all(persistent);
  std::vector<std::string> args = {craft, "--headless", "--seconds", "60", "--log-level", "error",
                                   "--persistent", persistent};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execv(craft.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  const bool ran = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove_all(persistent);
  return ran ? seconds : -1.0;
}

void BM_HeadlessRun(benchmark::State& state) {
  const bool everyFrame = state.range(0) != 0;
  double seconds = 0.0;
  for (auto _ : state) {
    double s = RunCraft(everyFrame ? std::vector<std::string>{"--render-every-frame"} : std::vector<std::string>{});
    if (s < 0.0) {
      state.SkipWithError("craft did not run to the end");
      return;
    }
    seconds += s;
  }
  state.counters["x_real_time"] = 60.0 * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_HeadlessRun)->ArgName("render_every_frame")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
