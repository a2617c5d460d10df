// Building a level from its bundle with the environment already loaded (the
// level scene swapped, the bundle opened through the cache, the Level cloned
// and set up, the state entered), beside reading the same bundle file's
// bytes, in one run. Two levels take turns so that each build opens its
// bundle afresh (the other's is released when play starts).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/data/zip_archive.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "game/model_item.h"
#include "game/scene_loader.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A level record with a few parts and items, and a scene of five steps.
void WriteLevel(const fs::path& data, const std::string& name) {
  // Builds Item0_Model to Item11_Model as a comma-separated list; the test on i leaves the comma
  // off the first. The names must match the ItemN_Model.json entries packed into the bundle below.
  std::string items;
  for (int i = 0; i < 12; ++i) items += std::string(i ? ", " : "") + R"({"name": "Item)" + std::to_string(i) + R"(_Model"})";
  std::string record = R"({"type": "Level", "fields": {"request": "a cake", "todo": "make_it", "parts": [)";
  // The three parts share one item list, so the record holds 36 item references onto 12 item
  // files.
  for (int p = 0; p < 3; ++p)
    record += std::string(p ? ", " : "") + R"({"bodyPart": "Head", "placeTitle": "hats", "items": [)" + items +
              R"(], "sculptZones": [{"tag": "ear", "offset": [1, 2, 3]}]})";
  record += "]}}";
  engine::ZipEntries entries = {{name + ".json", Bytes(record)}};
  for (int i = 0; i < 12; ++i)
    entries.push_back({"Item" + std::to_string(i) + "_Model.json", Bytes(R"({"type": "ModelItem"})")});
  engine::WriteZip((fs::path(ModelItem::GetAssetBundlesPath()) / name).string(), entries);

  // The Steps component lists the ids s0 to s4 and the second loop adds one object per id, so both
  // loops must run to the same count.
  std::string scene = R"({"objects": [{"name": "Steps", "components": [{"type": "Steps", "fields": {"steps": [)";
  for (int i = 0; i < 5; ++i) scene += std::string(i ? ", " : "") + R"({"id": "s)" + std::to_string(i) + R"("})";
  scene += "]}}]}";
  for (int i = 0; i < 5; ++i)
    scene += R"(, {"name": "step)" + std::to_string(i) + R"(", "id": "s)" + std::to_string(i) +
             R"(", "components": [{"type": "PlaceholderStep", "fields": {"completeAfter": 0}}]})";
  scene += "]}";
  // The stream is a temporary, so the file is flushed and closed when this statement ends. It
  // creates no folders: Scenes has to exist already.
  std::ofstream(data / "Scenes" / (name + ".json")) << scene;
}

// Empties the temp folder first, so files from an earlier run cannot leak into this one. The paths
// are set and both folders made before WriteLevel, which writes into each of them.
fs::path PrepareData() {
  const fs::path data = fs::temp_directory_path() / "craft_level_build_bench";
  fs::remove_all(data);
  fs::create_directories(data / "Scenes");
  engine::Application::set_streamingAssetsPath(data.string());
  engine::Application::set_persistentDataPath((data / "persistent").string());
  fs::create_directories(ModelItem::GetAssetBundlesPath());
  std::ofstream(data / "Scenes" / "env.json")
      << R"({"objects": [{"name": "Shop", "components": [{"type": "Shop"}]},
                         {"name": "Customers", "components": [{"type": "Customers"}]}]})";
  WriteLevel(data, "bench_a");
  WriteLevel(data, "bench_b");
  engine::WriteZip((fs::path(ModelItem::GetAssetBundlesPath()) / "shared").string(), {{"readme.txt", Bytes("x")}});
  return data;
}

// Runs at least one frame before asking isBuilding, so a build that only gets going inside a frame
// is not taken for finished. There is no frame limit: the caller must have started a build that
// ends.
void RunUntilBuilt(GameManager* manager) {
  do engine::World::Get().Frame(1.0 / 60.0);
  while (manager->isBuilding());
}

void BM_BuildLevelFromBundle(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::World::Reset();
  engine::Time::UseSimulatedClock(1.0 / 60.0);
  PrepareData();
  engine::PlayerPrefs::ResetForTests();
  RegisterGameTypes();
  engine::World::Get().SetActiveScene(engine::World::Get().CreateScene("main"));
  engine::GameObject::Create("SceneLoader")->AddComponent<SceneLoader>();
  auto* go = engine::GameObject::Create("GameManager");
  // Kept inactive until the levels, the environment scene and LevelsIndex are set, so code that
  // runs on activation finds them filled in.
  go->SetActive(false);
  auto* manager = go->AddComponent<GameManager>();
  GameManager::LevelData a, b;
  a.levelResource = a.scene = "bench_a";
  b.levelResource = b.scene = "bench_b";
  manager->allLevels = {GameManager::Levels{"bench", {a, b}}};
  manager->environmentScene = "env";
  GameManager::LevelsIndex = 0;
  go->SetActive(true);
  RunUntilBuilt(manager);  // the first build loads the environment

  // Flips between 1 and 0, the places of bench_b and bench_a in the level list.
  int next = 1;
  for (auto _ : state) {
    manager->CreateLevel(next, true, false);
    RunUntilBuilt(manager);
    next = 1 - next;
  }
  // Looks only at the state after the last build, and must come before the Reset below, which
  // clears the world the manager lives in.
  if (!manager->isPlaying() || !manager->GetLevel()) state.SkipWithError("the level was not built");
  engine::World::Reset();
}
BENCHMARK(BM_BuildLevelFromBundle)->Unit(benchmark::kMicrosecond);

void BM_BaselineReadBundleBytes(benchmark::State& state) {
  // Writes the files again, so this benchmark also works when it is run alone.
  PrepareData();
  const std::string path = (fs::path(ModelItem::GetAssetBundlesPath()) / "bench_a").string();
  for (auto _ : state) {
    // Opening and closing the file count towards each iteration. The extra parentheses around the
    // first iterator below keep that line from being parsed as a function declaration.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_BaselineReadBundleBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
