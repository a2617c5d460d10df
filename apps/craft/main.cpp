// craft: the game. Starts the boot scene from the read-only data folder and
// runs in a desktop window when a display is there (headless otherwise, or
// with --headless) for a number of frames or seconds, or until the game
// quits, and prints its log.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/audio/audio_types.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/data/asset_loaders.h"
#include "engine/data/scene_manager.h"
#include "engine/data/type_registry.h"
#include "engine/paint/paint_types.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/options.h"
#include "engine/platform/runner.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "economy/economy_types.h"
#include "engine/anim/anim_types.h"
#include "engine/render/game_shaders.h"
#include "game/game_types.h"
#include "sculpt/sculpt_types.h"
#include "steps/steps_types.h"
#include "support/support_types.h"

namespace {

// Registers the types data files may name and the asset loaders, then loads
// the boot scene from the read-only data folder; the boot scene goes on to
// the next one.
void Boot() {
  engine::Debug::Log("craft: started");
  engine::RegisterAssetLoaders();
  engine::RegisterRenderTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterUITypes();
  engine::RegisterPaintTypes();
  engine::RegisterAnimTypes();
  engine::RegisterGameShaders();
  engine::RegisterAudioTypes();
  RegisterSupportTypes();
  RegisterGameTypes();
  RegisterSculptTypes();
  RegisterStepsTypes();
  RegisterEconomyTypes();
  engine::SceneManager::sceneLoaded.Add(
      [](engine::Scene* scene, engine::LoadSceneMode) { engine::Debug::Log("Scene loaded: " + scene->name()); });
  engine::SceneManager::sceneUnloaded.Add(
      [](engine::Scene* scene) { engine::Debug::Log("Scene unloaded: " + scene->name()); });
  // A boot scene that exists but can't be read is logged by SceneManager.
  if (!engine::SceneManager::SceneExists("boot"))
    engine::Debug::LogError("craft: there is no boot scene in the data folder " +
                            engine::Application::streamingAssetsPath());
  else
    engine::SceneManager::LoadScene("boot");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::RunOptions options;
  engine::ParseResult parsed = engine::ParseRunOptions(args, options);
  if (!parsed.ok) {
    std::fprintf(stderr, "craft: %s\n%s", parsed.error.c_str(), engine::RunOptionsUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(engine::RunOptionsUsage().c_str(), stdout);
    return 0;
  }
  engine::Runner runner(options);
  if (!runner.Setup()) {
    std::fprintf(stderr, "craft: the input script %s can't be used\n", options.inputFile.c_str());
    return 2;
  }
  int code = runner.Run(Boot);
  engine::Debug::Log("craft: stopped after " + std::to_string(runner.framesRun()) + " frames");
  // Tear the world down while everything it reaches still exists.
  engine::World::Reset();
  return code;
}
