// Loading a scene file of 5,000 objects (components with fields and
// references by id), beside the baseline of parsing the same JSON text alone.
// BM_LoadScene5000 also reports `x_parse`: its time over a parse of the same
// text measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/json_io.h"
#include "engine/data/scene_file.h"
#include "engine/data/type_registry.h"

using namespace engine;

namespace {

// Its fields cover a number, a string, a reference, a list of vectors and a colour, so loading has
// to convert each of these kinds for 4,000 components. The names in the field list are the keys
// that MakeScene writes.
class Mover : public Behaviour {
  ENGINE_COMPONENT(Mover)
  ENGINE_FIELDS(Mover, FIELD(speed), FIELD(label), FIELD(target), FIELD(path), FIELD(tint))

 public:
  float speed = 1.0f;
  std::string label;
  Ref<Transform> target;
  std::vector<Vector3> path;
  Color tint = Color::white();
};

constexpr int kRoots = 1000;
constexpr int kChildrenPerRoot = 4;  // 5,000 objects in all

// Ids run from 1 to 5,000 in the order of the text: root r gets 5r + 1 and its children the next
// four.
std::string MakeScene() {
  Json objects = Json::array();
  int id = 0;
  for (int r = 0; r < kRoots; ++r) {
    Json root = {{"id", ++id},
                 {"name", "root" + std::to_string(r)},
                 {"position", {r * 0.5, 0.0, 1.0}},
                 {"rotation", {0.0, r % 360, 0.0}}};
    Json children = Json::array();
    for (int c = 0; c < kChildrenPerRoot; ++c) {
      // Must come before the child takes its own id on the next line. The target is the object
      // seven ids after the child: child 2 points to 9. The remainder wraps the end round, so
      // child 5,000 points to 7 and each target exists. Most targets stand later in the text than
      // the child that names them.
      int target = (id + 7) % (kRoots * (kChildrenPerRoot + 1)) + 1;
      children.push_back({{"id", ++id},
                          {"name", "child" + std::to_string(c)},
                          {"position", {0.0, c * 0.25, 0.0}},
                          {"components",
                           {{{"type", "Mover"},
                             {"fields",
                              {{"speed", 1.5 + c},
                               {"label", "mover"},
                               {"target", {{"id", target}}},
                               {"path", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
                               {"tint", "#FF8800FF"}}}}}}});
    }
    root["children"] = std::move(children);
    objects.push_back(std::move(root));
  }
  return Json{{"objects", std::move(objects)}}.dump();
}

// Built on the first call and then shared, so both benchmarks work on the very same text.
const std::string& SceneText() {
  static const std::string text = MakeScene();
  return text;
}

void Prepare() {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  Time::set_fixedDeltaTime(0.0f);
  // The scene text names its components by the string "Mover", so the type is registered before
  // the first load.
  TypeRegistry::RegisterComponent<Mover>();
}

// The time is taken before the document is destroyed, so freeing it is not part of the figure.
double ParseSeconds(const std::string& text) {
  auto start = std::chrono::steady_clock::now();
  Json doc;
  ParseJson(std::string_view(text), "bench.json", &doc);
  benchmark::DoNotOptimize(doc);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ParseScene5000(benchmark::State& state) {
  const std::string& text = SceneText();
  for (auto _ : state) {
    // Declared inside the loop, so unlike in ParseSeconds the time reported here includes
    // destroying the document.
    Json doc;
    ParseJson(std::string_view(text), "bench.json", &doc);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScene5000)->Unit(benchmark::kMillisecond);

void BM_LoadScene5000(benchmark::State& state) {
  Prepare();
  const std::string& text = SceneText();
  // The loader is given bytes, so the text is converted once, outside the timed loop.
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  double loadSeconds = 0.0, parseSeconds = 0.0;
  for (auto _ : state) {
    // Creating the scene falls before the stopwatch starts: it counts in the library's time but
    // not in x_parse.
    Scene* scene = World::Get().CreateScene("bench");
    auto start = std::chrono::steady_clock::now();
    bool ok = SceneFile::LoadIntoScene(bytes, "bench.json", scene);
    loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    parseSeconds += ParseSeconds(text);
    // Without the unload and the frame after it, each pass would add another 5,000 objects to the
    // world and later loads would run in a fuller one.
    World::Get().UnloadScene(scene);
    World::Get().Frame(1.0 / 60.0);  // carries out the destroys
    state.ResumeTiming();
  }
  state.counters["objects"] = kRoots * (kChildrenPerRoot + 1);
  // With 60 ms of loading against 20 ms of parsing, this reports 3.
  state.counters["x_parse"] = parseSeconds > 0.0 ? loadSeconds / parseSeconds : 0.0;
  World::Reset();
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace
