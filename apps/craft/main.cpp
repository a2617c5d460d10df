// craft: the game. Starts the boot scene from the read-only data folder and
// runs in a desktop window when a display is there (headless otherwise, or
// with --headless) for a number of frames or seconds, or until the game
// quits, and prints its log.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/data/scene_manager.h"
#include "engine/data/type_registry.h"
#include "engine/platform/options.h"
#include "engine/platform/runner.h"
#include "feedback/content_types.h"
#include "sdk/vrk_core.h"

namespace {

// Registers the types data files may name and the asset loaders, then loads
// the boot scene from the read-only data folder; the boot scene goes on to
// the next one.
void Boot() {
  engine::Debug::Log("craft: started");
  engine::Debug::Log("craft: data folder " + engine::Application::streamingAssetsPath() + ", persistent folder " +
                     engine::Application::persistentDataPath());
  RegisterContentTypes();
  engine::SceneManager::sceneLoaded.Add(
      [](engine::Scene* scene, engine::LoadSceneMode) { engine::Debug::Log("Scene loaded: " + scene->name()); });
  engine::SceneManager::sceneUnloaded.Add(
      [](engine::Scene* scene) { engine::Debug::Log("Scene unloaded: " + scene->name()); });
  // A boot scene that exists but can't be read is logged by SceneManager.
  if (!engine::SceneManager::SceneExists("boot")) {
    engine::Debug::LogError("craft: there is no boot scene in the data folder " +
                            engine::Application::streamingAssetsPath());
    engine::Application::Quit(2);
  } else {
    engine::SceneManager::LoadScene("boot");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::RunOptions options;
  std::string sdkError;
  if (!VrkCore::TakeOptions(args, &sdkError)) {
    std::fprintf(stderr, "craft: %s\n%s%s", sdkError.c_str(), engine::RunOptionsUsage().c_str(),
                 VrkCore::OptionsUsage().c_str());
    return 2;
  }
  engine::ParseResult parsed = engine::ParseRunOptions(args, options);
  if (!parsed.ok) {
    std::fprintf(stderr, "craft: %s\n%s%s", parsed.error.c_str(), engine::RunOptionsUsage().c_str(),
                 VrkCore::OptionsUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs((engine::RunOptionsUsage() + VrkCore::OptionsUsage()).c_str(), stdout);
    return 0;
  }
  engine::Runner runner(options);
  if (!runner.Setup()) {
    std::fprintf(stderr, "craft: the run can't be set up (see the error above)\n");
    return 2;
  }
  int code = runner.Run(Boot);
  engine::Debug::Log("craft: stopped after " + std::to_string(runner.framesRun()) + " frames");
  // Tear the world down while everything it reaches still exists.
  engine::World::Reset();
  return code;
}
