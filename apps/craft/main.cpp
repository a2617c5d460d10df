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
#include "support/text/text_manager.h"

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

constexpr const char* kLanguageUsage = "  --language NAME            the texts' language (English, ChineseSimplified...)\n";

// --language NAME: the language the texts start in, in place of the
// edition's Chinese (for looking at the screens in another language).
bool TakeLanguageOption(std::vector<std::string>& args, std::string* error) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--language") {
      rest.push_back(args[i]);
      continue;
    }
    engine::SystemLanguage language;
    if (i + 1 >= args.size() || !engine::TryParseSystemLanguage(args[i + 1], &language)) {
      *error = "--language needs a language name such as English or ChineseSimplified";
      return false;
    }
    Nivo::Txt::TextManager::StartLanguage = language;
    ++i;
  }
  args = std::move(rest);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::RunOptions options;
  std::string sdkError;
  if (!VrkCore::TakeOptions(args, &sdkError)) {
    std::fprintf(stderr, "craft: %s\n%s%s%s", sdkError.c_str(), engine::RunOptionsUsage().c_str(),
                 VrkCore::OptionsUsage().c_str(), kLanguageUsage);
    return 2;
  }
  std::string languageError;
  if (!TakeLanguageOption(args, &languageError)) {
    std::fprintf(stderr, "craft: %s\n%s%s%s", languageError.c_str(), engine::RunOptionsUsage().c_str(),
                 VrkCore::OptionsUsage().c_str(), kLanguageUsage);
    return 2;
  }
  engine::ParseResult parsed = engine::ParseRunOptions(args, options);
  if (!parsed.ok) {
    std::fprintf(stderr, "craft: %s\n%s%s%s", parsed.error.c_str(), engine::RunOptionsUsage().c_str(),
                 VrkCore::OptionsUsage().c_str(), kLanguageUsage);
    return 2;
  }
  if (options.help) {
    std::fputs((engine::RunOptionsUsage() + VrkCore::OptionsUsage() + kLanguageUsage).c_str(), stdout);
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
