// Shared pieces of the game flow tests: fresh data folders per test with
// bundles written as zip files, a fake scene loader and bundle cache that
// the test drives frame by frame, level list entries and level scenes, and
// the fixture of the build tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/image_codec.h"
#include "engine/data/player_prefs.h"
#include "engine/data/zip_archive.h"
#include "engine/core/transform.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "game/level_build_services.h"
#include "game/model_item.h"
#include "game/step_placeholder.h"
#include "testing/test_world.h"

namespace flow_test {

// Gives the test fresh read-only data and persistent folders under the build
// tree, and an empty preferences store.
inline std::string UseFreshDataFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(CRAFT_BINARY_DIR) / "test_data" / "game" /
                              (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  engine::Application::set_streamingAssetsPath(dir.string());
  engine::Application::set_persistentDataPath((dir / "persistent").string());
  engine::PlayerPrefs::ResetForTests();
  std::filesystem::create_directories(ModelItem::GetAssetBundlesPath());
  return dir.string();
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A 2x2 PNG of one colour.
inline std::vector<std::uint8_t> Png(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  engine::ImageData image;
  image.width = 2;
  image.height = 2;
  for (int i = 0; i < 4; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, 255});
  return engine::EncodePNG(image);
}

// Writes the bundle `name` into the bundle folder.
inline void WriteBundle(const std::string& name, const engine::ZipEntries& entries) {
  ASSERT_TRUE(engine::WriteZip((std::filesystem::path(ModelItem::GetAssetBundlesPath()) / name).string(), entries));
}

inline std::string BundlePath(const std::string& name) {
  return (std::filesystem::path(ModelItem::GetAssetBundlesPath()) / name).string();
}

// A scene loader and bundle cache that the test drives: scenes are built in
// code when their load completes (a set number of frames after the request),
// unloads take a set number of frames, bundles are made in memory, and every
// call is written to `journal` ("busy:1", "load:env", "loaded:env",
// "unload:lvl", "unloaded:lvl", "open:lvl", "release:lvl", ...).
class FakeServices : public LevelBuildServices {
 public:
  using Builder = std::function<void(engine::Scene*)>;

  FakeServices() {
    pumpToken_ = engine::World::Get().onAfterUpdate.Add([this] { Pump(); });
  }
  ~FakeServices() override { engine::World::Get().onAfterUpdate.Remove(pumpToken_); }

  // --- what the test sets ---
  std::map<std::string, Builder> scenes;             // scene name -> content
  std::map<std::string, std::string> levelBundles;   // bundle name -> Level record fields (JSON), or "" for none
  std::set<std::string> badScenes;                   // loads that complete without a scene (a bad file)
  std::map<std::string, engine::ZipEntries> bundleFiles;  // more files of a bundle (textures)
  int loadFrames = 1;
  int unloadFrames = 2;
  std::function<void(const std::string&)> onNote;    // also told every journal entry

  // --- what the test reads ---
  std::vector<std::string> journal;
  int busy = 0;
  std::map<std::string, int> refs;  // bundle name -> references held
  int shopInits = 0;                // how often the build prepared a shop

  bool Has(const std::string& entry) const { return std::find(journal.begin(), journal.end(), entry) != journal.end(); }
  // Position of the first journal entry equal to `entry`, or -1.
  int At(const std::string& entry) const {
    auto it = std::find(journal.begin(), journal.end(), entry);
    return it == journal.end() ? -1 : static_cast<int>(it - journal.begin());
  }
  int CountOf(const std::string& entry) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
  }

  // --- LevelBuildServices ---
  void AddBusy(int toAdd) override {
    busy += toAdd;
    Note("busy:" + std::to_string(busy));
  }
  bool LoadScene(const std::string& name, bool becomesActive, std::function<void()> onComplete) override {
    if (listed_.count(name)) {
      Note("refused:" + name);
      return false;
    }
    listed_.insert(name);
    Note("load:" + name);
    loads_.push_back(PendingLoad{name, becomesActive, std::move(onComplete), loadFrames});
    return true;
  }
  bool UnloadScene(const std::string& name) override {
    if (!listed_.count(name)) return false;
    listed_.erase(name);
    Note("unload:" + name);
    unloads_.push_back(PendingUnload{name, unloadFrames});
    return true;
  }
  bool isUnloadingScene() const override { return !unloads_.empty(); }
  engine::AssetBundle* LoadBundle(const std::string& path) override {
    const std::string name = std::filesystem::path(path).filename().string();
    Note("open:" + name);
    auto content = levelBundles.find(name);
    if (content == levelBundles.end()) return nullptr;
    engine::AssetBundle* bundle = Open(name, content->second);
    if (bundle) ++refs[name];
    return bundle;
  }
  void InitShop(Shop* shop) override {
    ++shopInits;
    LevelBuildServices::InitShop(shop);
  }
  void AddRef(engine::AssetBundle* bundle, int amount) override {
    if (!bundle || amount == 0) return;
    const std::string name = bundle->name();
    Note((amount < 0 ? "release:" : "addref:") + name);
    refs[name] += amount;
    if (refs[name] <= 0) {
      refs.erase(name);
      open_.erase(name);
      bundle->Unload(true);
    }
  }

 private:
  struct PendingLoad {
    std::string name;
    bool becomesActive;
    std::function<void()> onComplete;
    int frames;
  };
  struct PendingUnload {
    std::string name;
    int frames;
  };

  void Note(const std::string& entry) {
    journal.push_back(entry);
    if (onNote) onNote(entry);
  }

  engine::AssetBundle* Open(const std::string& name, const std::string& levelFields) {
    auto it = open_.find(name);
    if (it != open_.end() && it->second) return it->second.get();
    engine::ZipEntries entries;
    if (levelFields.empty())
      entries.push_back({"readme.txt", Bytes("no level here")});
    else
      entries.push_back({name + ".json", Bytes(R"({"type": "Level", "fields": )" + levelFields + "}")});
    if (auto more = bundleFiles.find(name); more != bundleFiles.end())
      entries.insert(entries.end(), more->second.begin(), more->second.end());
    auto zip = engine::BuildZip(entries);
    if (!zip) return nullptr;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(std::move(*zip), name);
    open_[name] = bundle;
    return bundle;
  }

  void Pump() {
    // Unloads run one at a time, like the scene loader's.
    if (!unloads_.empty() && --unloads_.front().frames <= 0) {
      const std::string name = unloads_.front().name;
      unloads_.erase(unloads_.begin());
      if (engine::Scene* scene = engine::World::Get().GetSceneByName(name)) engine::World::Get().UnloadScene(scene);
      Note("unloaded:" + name);
    }
    std::vector<PendingLoad> done;
    for (auto it = loads_.begin(); it != loads_.end();) {
      if (--it->frames <= 0) {
        done.push_back(std::move(*it));
        it = loads_.erase(it);
      } else {
        ++it;
      }
    }
    for (PendingLoad& load : done) {
      if (badScenes.count(load.name)) {
        listed_.erase(load.name);
        Note("failed:" + load.name);
        if (load.onComplete) load.onComplete();
        continue;
      }
      engine::Scene* scene = engine::World::Get().CreateScene(load.name);
      auto builder = scenes.find(load.name);
      if (builder != scenes.end() && builder->second) builder->second(scene);
      if (load.becomesActive) engine::World::Get().SetActiveScene(scene);
      Note("loaded:" + load.name);
      if (load.onComplete) load.onComplete();
    }
  }

  engine::EventToken pumpToken_ = 0;
  std::set<std::string> listed_;
  std::vector<PendingLoad> loads_;
  std::vector<PendingUnload> unloads_;
  std::map<std::string, engine::Ref<engine::AssetBundle>> open_;
};

}  // namespace flow_test

namespace flow_test {

// A level list entry.
inline GameManager::LevelData Entry(const std::string& resource, bool vip = false, const std::string& name = {}) {
  GameManager::LevelData entry;
  entry.name = name;
  entry.vip = vip;
  entry.levelResource = resource;
  entry.scene = resource;
  return entry;
}

// A level scene: a Steps sequencer of `count` placeholder steps that never
// finish by themselves.
inline Steps* AddSteps(engine::Scene* scene, int count) {
  auto* go = engine::GameObject::CreateIn(scene, "Steps");
  go->SetActive(false);
  auto* steps = go->AddComponent<Steps>();
  steps->root = engine::GameObject::CreateIn(scene, "item");
  for (int i = 0; i < count; ++i) {
    auto* step = engine::GameObject::CreateIn(scene, "step" + std::to_string(i))->AddComponent<Game::PlaceholderStep>();
    step->completeOnTap = false;
    step->completeAfter = 0.0f;
    steps->steps.emplace_back(step);
  }
  go->SetActive(true);
  return steps;
}

// The common set-up of the build tests: fresh folders, the game's types, a
// shared bundle on disk, the fake loader in place and the tunables at their
// test values.
class FlowTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    RegisterGameTypes();
    UseFreshDataFolder();
    WriteBundle("shared", {{"readme.txt", Bytes("shared")}});
    GameManager::LevelsIndex = 0;
    GameManager::AlwaysSurprise = false;
    services.reset();  // a test that starts over drops its old fake first
    services = std::make_unique<FakeServices>();
    LevelBuildServices::Set(services.get());
  }
  void TearDown() override {
    TestWorld::TearDown();
    LevelBuildServices::Set(nullptr);
    services.reset();
  }

  // A manager (not yet started) with one level set; its level scenes hold
  // two placeholder steps and its bundles an empty Level, unless the test
  // sets them otherwise.
  GameManager* MakeManager(const std::vector<GameManager::LevelData>& list, int loops = 10) {
    for (const auto& entry : list) {
      if (!services->scenes.count(entry.scene))
        services->scenes[entry.scene] = [](engine::Scene* s) { AddSteps(s, 2); };
      if (!services->levelBundles.count(entry.levelResource)) services->levelBundles[entry.levelResource] = "{}";
    }
    auto* go = engine::GameObject::Create("GameManager");
    go->SetActive(false);
    manager = go->AddComponent<GameManager>();
    manager->allLevels = {GameManager::Levels{"set", list}};
    manager->numSequenceLoops = loops;
    manager->environmentScene = "env";
    manager->mainScene = "Test";
    go->SetActive(true);
    return manager;
  }
  // Steps frames until no build runs (true) or a bound is reached.
  bool BuildDone() {
    Step(1);
    return StepUntil([&] { return manager && !manager->isBuilding(); }, 200);
  }
  void Journal(const std::string& entry) { services->journal.push_back(entry); }

  std::unique_ptr<FakeServices> services;
  GameManager* manager = nullptr;
};

}  // namespace flow_test
