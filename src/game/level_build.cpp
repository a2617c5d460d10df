// The level build of GameManager: swaps the level scene, opens the level's
// bundle, clones and overrides its Level, prepares the environment for it,
// hands it to the level's Steps and enters the requested state.

#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "game/game_manager.h"
#include "game/instructions.h"
#include "game/level_build_services.h"
#include "game/portrait.h"
#include "support/text/text_util.h"
#include "support/helpers/helpers.h"

using Nivo::Helpers::Helpers;

namespace {

// Holds the build's busy mark and gives it back if the build is stopped
// before it lowers the count itself.
class BusyMark {
 public:
  explicit BusyMark(LevelBuildServices& services) : services_(services) { services_.AddBusy(1); }
  ~BusyMark() { Release(); }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;
  void Release() {
    if (!held_) return;
    held_ = false;
    services_.AddBusy(-1);
  }

 private:
  LevelBuildServices& services_;
  bool held_ = true;
};

// Clears the manager's building flag however the build ends.
class BuildingFlag {
 public:
  explicit BuildingFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~BuildingFlag() { flag_ = false; }
  BuildingFlag(const BuildingFlag&) = delete;
  BuildingFlag& operator=(const BuildingFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

engine::Routine GameManager::CreateLevelCR(int levelToCreate, SequenceMode mode, bool doDryRun) {
  LevelBuildServices& services = LevelBuildServices::Current();
  // The set is taken once: a remote value arriving meanwhile changes the next build.
  const int set = ActiveSetIndex();
  const std::vector<LevelData>& list = GetLevels();
  if (list.empty()) {
    engine::Debug::LogError("No level to build: the level list " + std::to_string(LevelsIndex) + " is empty");
    co_return;
  }
  if (levelToCreate < 0) levelToCreate = 0;
  BuildingFlag buildingFlag(building);
  BusyMark busy(services);
  dryRun = doDryRun;
  loadedLevel = levelToCreate;

  // The environment stays loaded from build to build.
  LoadEnvironmentSceneIfNeeded(environmentScene);

  // The entry to build. A level whose scene does not load can't be played:
  // the next one is built in its place (each entry of the list once at most).
  int entryIndex = -1;
  int loopAmount = 0;
  for (std::size_t attempt = 0;; ++attempt) {
    if (DEBUGStartLevel.empty()) {
      GetLevelIndex(levelToCreate, entryIndex, loopAmount);
    } else {
      const std::string wanted = Nivo::Txt::LowerInvariant(DEBUGStartLevel);
      for (std::size_t i = 0; i < list.size(); ++i)
        if (Nivo::Txt::LowerInvariant(list[i].GetName()) == wanted) {
          entryIndex = static_cast<int>(i);
          break;
        }
      if (entryIndex < 0) {
        engine::Debug::LogError("DEBUGStartLevel names no level of the list: " + DEBUGStartLevel);
        co_return;
      }
    }
    loadedLevelIndex = entryIndex;
    {
      const char* modeName = engine::EnumName(mode);
      engine::Debug::Log("Building level " + std::to_string(levelToCreate) + ": " +
                         list[static_cast<std::size_t>(entryIndex)].GetName() + " (entry " +
                         std::to_string(entryIndex) + " of the list " + allLevels[static_cast<std::size_t>(set)].name +
                         ", loop " + std::to_string(loopAmount) + (doDryRun ? ", dry run" : "") + "), then " +
                         (modeName ? modeName : "?"));
    }

    // The previous level scene goes first. A load a stopped build asked for
    // may still be on its way: its scene is recorded, so wait for it.
    if (!loadedScene.empty()) {
      while (levelSceneLoaded && !*levelSceneLoaded) co_await engine::NextFrame{};
      OnDestroyLevel.Raise();
      services.UnloadScene(loadedScene);
      while (services.isUnloadingScene()) co_await engine::NextFrame{};
      loadedScene.clear();
    }

    // The previous level's bundles wait for the next play.
    if (levelBundle) bundlesToUnload.push_back(levelBundle);
    levelBundle = nullptr;
    for (const auto& bundle : levelAdditionalBundles)
      if (bundle) bundlesToUnload.push_back(bundle);
    levelAdditionalBundles.clear();

    if (level) engine::Object::DestroyImmediate(level.get());
    level = nullptr;

    levelDataSet = set;
    levelDataIndex = entryIndex;
    const LevelData& tried = list[static_cast<std::size_t>(entryIndex)];
    auto loaded = std::make_shared<bool>(false);
    levelSceneLoaded = loaded;
    bool asked = false;
    if (tried.scene.empty()) {
      engine::Debug::LogError("The level " + tried.GetName() + " names no scene");
      *loaded = true;
    } else if (services.LoadScene(tried.scene, false, [loaded] { *loaded = true; })) {
      // Recorded at once, so that a build stopped from here on leaves the
      // scene to the next build to unload.
      loadedScene = tried.scene;
      asked = true;
    } else {
      *loaded = true;
    }
    co_await engine::NextFrame{};
    while (!*loaded) co_await engine::NextFrame{};
    // Set-up looks through the environment: its load must be done too.
    while (environmentLoaded && !*environmentLoaded) co_await engine::NextFrame{};
    if (!asked || services.isSceneLoaded(tried.scene)) break;

    // The scene's file was bad (its loader has said why): nothing of this
    // level can be played.
    loadedScene.clear();
    if (attempt + 1 >= list.size() || !DEBUGStartLevel.empty()) {
      engine::Debug::LogError("Level " + std::to_string(levelToCreate) + " (" + tried.GetName() +
                              ") can't be played: its scene " + tried.scene + " did not load");
      steps = nullptr;
      busy.Release();
      if (mode != SequenceMode::None) SetState(State::Menu, true, true);
      co_return;
    }
    engine::Debug::LogError("Level " + std::to_string(levelToCreate) + " (" + tried.GetName() +
                            ") can't be played: its scene " + tried.scene + " did not load; building level " +
                            std::to_string(levelToCreate + 1) + " instead");
    // The saved counter moves past a level that can never be played.
    if (!doDryRun && levelToCreate == currentLevel) SetCurrentLevel(levelToCreate + 1);
    ++levelToCreate;
    loadedLevel = levelToCreate;
  }
  const LevelData& entry = list[static_cast<std::size_t>(entryIndex)];

  engine::AssetBundle* bundle = nullptr;
  Level* original = LoadLevelBundle(entry.levelResource, bundle);
  levelBundle = bundle;
  if (!original) {
    engine::Debug::LogError("Couldn't load level bundle:" + entry.levelResource);
    // Nothing can be played: no Steps are handed a level, and the build
    // ends in the menu (or in the state it found, for mode None).
    steps = nullptr;
    busy.Release();
    if (mode != SequenceMode::None) SetState(State::Menu, true, true);
    co_return;
  }
  level = engine::Instantiate(original);
  if (entry.levelOverride.active) {
    for (engine::AssetBundle* opened : level->ApplyOverride(&entry.levelOverride, false))
      levelAdditionalBundles.emplace_back(opened);
  }

  SetupLevel(loopAmount);

  engine::Debug::Log("Level " + std::to_string(levelToCreate) + " built: " + entry.GetName());
  OnShowLevel.Raise(levelToCreate);
  busy.Release();
  if (mode == SequenceMode::Menu)
    SetState(State::Menu, true, true);
  else if (mode == SequenceMode::Play)
    SetState(State::Playing, true, true);
}

void GameManager::SetupLevel(int loopAmount) {
  const LevelData* entry = GetLevelData();
  if (!entry || !level) return;

  // What a repeat changes.
  if (loopAmount > 0 && !loopCustomers.empty() && !entry->vip)
    level->customerResource =
        loopCustomers[static_cast<std::size_t>(loadedLevel % static_cast<int>(loopCustomers.size()))];
  if (AlwaysSurprise || (loopAmount > 0 && surpriseLoops)) {
    level->portrait = nullptr;
    level->displayNotepad = true;
    level->request = loopedLevelRequest;
    level->todo = loopedLevelTodo;
  }

  SetupPortraitsAndNotepads();
  SetupLights();

  steps = nullptr;
  for (Steps* candidate : Helpers::FindComponents<Steps>(true))
    if (candidate->enabled()) {
      steps = candidate;
      break;
    }

  SetupCustomersAndShop();

  if (steps)
    steps->InitWith(level.get(), entry->levelOverride.active ? &entry->levelOverride : nullptr);
  else
    engine::Debug::LogError("Cannot find Steps component in steps scene");
}

void GameManager::SetupPortraitsAndNotepads() {
  for (Portrait* portrait : Helpers::FindComponents<Portrait>(false, loadedEnvironment)) {
    // The portraits customers carry show their own level.
    if (portrait->GetComponentInParent<Customers>(true)) continue;
    const bool show = portrait->hasRawImage() == level->displayNotepad;
    portrait->gameObject()->SetActive(show);
    if (show) portrait->InitWith(level->portrait.get(), level->portraitBorderColor);
  }
  for (Instructions* notepad : Helpers::FindComponents<Instructions>(false, loadedEnvironment)) {
    if (level->todo.empty()) {
      notepad->gameObject()->SetActive(false);
    } else {
      notepad->gameObject()->SetActive(true);
      notepad->SetInstructions(level->todo);
    }
  }
}

void GameManager::SetupLights() {
  const std::string environment = Nivo::Txt::LowerInvariant(loadedEnvironment);
  const std::string main = Nivo::Txt::LowerInvariant(mainScene);
  for (engine::Light* light : Helpers::FindComponents<engine::Light>(true)) {
    if (!light->enabled()) continue;
    engine::Scene* scene = light->gameObject()->scene();
    // Objects kept across loads came from "main" and keep their lights.
    if (!scene || scene->isPersistent()) continue;
    const std::string name = Nivo::Txt::LowerInvariant(scene->name());
    if (name != environment && name != main) light->gameObject()->SetActive(false);
  }
}

void GameManager::SetupCustomersAndShop() {
  customers = Helpers::FindComponent<Customers>(false);
  if (customers) {
    customers->gameObject()->SetActive(false);
    if (rewarder && !rewarder->visuals.empty()) {
      engine::Camera* cam = customers->GetComponentInChildren<engine::Camera>(true);
      engine::ParticleSystem* particles = cam ? cam->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
      if (particles)
        for (RewarderBase::Visual& visual : rewarder->visuals) visual.particles = particles;
    }
  } else {
    engine::Debug::LogError("Cannot find customers component in environment scene");
  }

  shop = Helpers::FindComponent<Shop>(false);
  if (shop) {
    shop->skills = skills;
    LevelBuildServices::Current().InitShop(shop.get());
    shop->gameObject()->SetActive(false);
  } else {
    engine::Debug::LogError("Cannot find shop component in environment scene");
  }
}
