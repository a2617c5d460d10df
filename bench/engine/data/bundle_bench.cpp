// Opening an asset bundle and loading a 20,000-vertex mesh from it, beside
// the baselines of reading the same .glb bytes from disk and of reading and
// decoding them from a loose file. BM_OpenBundleAndLoadMesh reports `x_disk`
// (its time over a plain read of the bytes) and `x_file` (over loading the
// loose file), both measured in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/atomic_file.h"
#include "engine/data/gltf_loader.h"
#include "engine/data/mesh.h"
#include "engine/data/zip_archive.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 200;
constexpr int kRows = 100;  // 20,000 vertices

// Writes the lowest byte first whatever the machine's own order: 2 becomes the bytes 2, 0, 0, 0.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A rippled grid with normals, uv and one blend shape, as a .glb.
std::vector<std::uint8_t> GridGlb() {
  // Builds the vertex arrays, packs them into one binary block while noting where each begins,
  // describes them in JSON, and then wraps both parts in the .glb container.
  std::vector<float> positions, normals, uvs, deltas;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const float x = static_cast<float>(c) * 0.01f, z = static_cast<float>(r) * 0.01f;
      // The height steps through five levels, 0 to 0.04: column 1 of row 0 gives 7 % 5 = 2, so
      // 0.02.
      positions.insert(positions.end(), {x, 0.01f * static_cast<float>((c * 7 + r * 3) % 5), z});
      normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
      // Dividing by the count less one makes the last column and the last row land exactly on 1.
      uvs.insert(uvs.end(), {static_cast<float>(c) / (kColumns - 1), static_cast<float>(r) / (kRows - 1)});
      deltas.insert(deltas.end(), {0.0f, 0.05f, 0.0f});
    }
  std::vector<std::uint32_t> indices;
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c + 1 < kColumns; ++c) {
      // A quad's first corner, with a + kColumns the same column one row on. Row 1, column 2 gives
      // the triangles 202, 402, 203 and 203, 402, 403. Both loops stop one short so that these
      // neighbours exist, which makes 199 x 99 quads and 118,206 indices.
      const auto a = static_cast<std::uint32_t>(r * kColumns + c);
      indices.insert(indices.end(), {a, a + kColumns, a + 1, a + 1, a + kColumns, a + kColumns + 1});
    }
  std::vector<std::uint8_t> bin;
  nlohmann::json views = nlohmann::json::array(), accessors = nlohmann::json::array();
  // Appends one array to the binary block and returns the index of its accessor. The offset has to
  // be read before the bytes go in: positions start at 0 and take 240,000 bytes, so normals start
  // at 240,000. Every array passed in holds 4-byte values, so each offset stays a multiple of 4.
  auto add = [&](const void* data, std::size_t bytes, std::size_t count, const char* type, int component) {
    views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}});
    const auto* p = static_cast<const std::uint8_t*>(data);
    bin.insert(bin.end(), p, p + bytes);
    accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", component}, {"count", count}, {"type", type}});
    return accessors.size() - 1;
  };
  const std::size_t n = positions.size() / 3;
  const auto pos = add(positions.data(), positions.size() * 4, n, "VEC3", 5126);
  accessors[pos]["min"] = {0.0, 0.0, 0.0};
  accessors[pos]["max"] = {2.0, 0.05, 1.0};
  const auto nor = add(normals.data(), normals.size() * 4, n, "VEC3", 5126);
  const auto uv = add(uvs.data(), uvs.size() * 4, n, "VEC2", 5126);
  const auto lift = add(deltas.data(), deltas.size() * 4, n, "VEC3", 5126);
  const auto idx = add(indices.data(), indices.size() * 4, indices.size(), "SCALAR", 5125);
  // In these brace lists, a list made up only of pairs that begin with a string becomes an object,
  // and one more pair of braces around it makes an array of one. Dropping a level that looks spare
  // changes the document's shape.
  nlohmann::json doc = {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", {{{"name", "grid"}, {"mesh", 0}}}},
      {"meshes",
       {{{"name", "grid"},
         {"extras", {{"targetNames", {"Lift"}}}},
         {"primitives",
          {{{"attributes", {{"POSITION", pos}, {"NORMAL", nor}, {"TEXCOORD_0", uv}}},
            {"indices", idx},
            {"targets", {{{"POSITION", lift}}}}}}}}}},
      {"buffers", {{{"byteLength", bin.size()}}}},
      {"bufferViews", views},
      {"accessors", accessors}};
  // Both parts are padded to a multiple of 4 before any length is written, since the lengths below
  // must count the padding. A text of 1,021 characters gets three spaces, which JSON ignores. The
  // binary block holds only 4-byte values, so its loop adds nothing.
  std::string text = doc.dump();
  while (text.size() % 4 != 0) text += ' ';
  while (bin.size() % 4 != 0) bin.push_back(0);
  std::vector<std::uint8_t> out = {'g', 'l', 'T', 'F'};
  Append32(out, 2);
  // The total covers the 12-byte header, the 8 bytes of length and type before each of the two
  // chunks, and the chunks themselves.
  Append32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
  Append32(out, static_cast<std::uint32_t>(text.size()));
  Append32(out, 0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  Append32(out, static_cast<std::uint32_t>(bin.size()));
  Append32(out, 0x004E4942);
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

// The files, written once into a temporary folder removed at exit.
struct Files {
  fs::path dir;
  std::string glb, bundle;
  std::size_t bytes = 0;
  // The loose file and the bundle are written from the same model bytes, so the benchmarks compare
  // ways of reaching identical data.
  Files() {
    // Has to be a writable array, because mkdtemp replaces the X characters in place with the name
    // it picked.
    char pattern[] = "/tmp/craft-bundle-bench-XXXXXX";
    dir = mkdtemp(pattern);
    const std::vector<std::uint8_t> model = GridGlb();
    bytes = model.size();
    glb = (dir / "grid.glb").string();
    // The unnamed stream closes at the end of this statement, so the file is flushed before anyone
    // reads it.
    std::ofstream(glb, std::ios::binary).write(reinterpret_cast<const char*>(model.data()),
                                               static_cast<std::streamsize>(model.size()));
    bundle = (dir / "gridbundle").string();
    WriteZip(bundle, {{"models/grid.glb", model}});
  }
  ~Files() {
    // With an error code, remove_all reports a failed removal without throwing, which a destructor
    // must not do.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The first call writes the files and later calls reuse them. Each benchmark calls this ahead of
// its timed loop, so the writing is never measured.
const Files& TheFiles() {
  static const Files files;
  return files;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The elapsed time is worked out before the local string is destroyed, so freeing the buffer is
// not counted.
double ReadSeconds(const std::string& path) {
  const auto start = Clock::now();
  std::string bytes, error;
  ReadWholeFile(path, std::size_t{1} << 30, &bytes, &error);
  benchmark::DoNotOptimize(bytes);
  return Since(start);
}

// Returns null when the bytes do not decode. The span only points into the string, which therefore
// has to live until LoadGltf is done; the mesh data is then moved, not copied, into the new asset.
Mesh* LoadLooseFile(const std::string& path) {
  std::string bytes, error;
  ReadWholeFile(path, std::size_t{1} << 30, &bytes, &error);
  GltfModel model;
  if (!LoadGltf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), path, model)) return nullptr;
  return World::Get().CreateAsset<Mesh>(std::move(model.meshes[0].data));
}

double LooseFileSeconds(const std::string& path) {
  const auto start = Clock::now();
  Mesh* mesh = LoadLooseFile(path);
  // The clock is read before the mesh is destroyed, so only reading, decoding and creating the
  // asset count.
  const double seconds = Since(start);
  Object::DestroyImmediate(mesh);
  return seconds;
}

void BM_ReadGlbBytesFromDisk(benchmark::State& state) {
  const Files& files = TheFiles();
  for (auto _ : state) {
    std::string bytes, error;
    ReadWholeFile(files.glb, std::size_t{1} << 30, &bytes, &error);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files.bytes));
}
BENCHMARK(BM_ReadGlbBytesFromDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadMeshFromLooseGlb(benchmark::State& state) {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  const Files& files = TheFiles();
  for (auto _ : state) {
    Mesh* mesh = LoadLooseFile(files.glb);
    benchmark::DoNotOptimize(mesh);
    // Destroying the mesh is left out of the time, yet has to happen on each pass or the meshes
    // would pile up in the world.
    state.PauseTiming();
    Object::DestroyImmediate(mesh);
    state.ResumeTiming();
  }
  World::Reset();
}
BENCHMARK(BM_LoadMeshFromLooseGlb)->Unit(benchmark::kMillisecond);

void BM_OpenBundleAndLoadMesh(benchmark::State& state) {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  const Files& files = TheFiles();
  // Kept apart from the library's own timer, because the ratios need the three costs separately
  // from the same iterations.
  double bundleSeconds = 0.0, diskSeconds = 0.0, looseSeconds = 0.0;
  int vertices = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    AssetBundle* bundle = AssetBundle::LoadFromFile(files.bundle);
    Mesh* mesh = bundle ? bundle->LoadAsset<Mesh>("grid") : nullptr;
    bundleSeconds += Since(start);
    if (!mesh) {
      // SkipWithError marks the run as failed but does not leave the loop, so the break is needed.
      state.SkipWithError("the bundle did not load");
      break;
    }
    // Read while the mesh is still there; the unload and the frame below get rid of it.
    vertices = mesh->vertexCount();
    state.PauseTiming();
    bundle->Unload(true);
    World::Get().Frame(1.0 / 60.0);  // frees what was destroyed
    // Both comparisons run once per iteration while the library's timer is paused, so they feed
    // the ratios without adding to the reported time.
    diskSeconds += ReadSeconds(files.glb);
    looseSeconds += LooseFileSeconds(files.glb);
    state.ResumeTiming();
  }
  state.counters["vertices"] = vertices;
  // A run that broke off on its first pass has no comparison times, and the check then gives 0
  // instead of dividing by zero.
  state.counters["x_disk"] = diskSeconds > 0.0 ? bundleSeconds / diskSeconds : 0.0;
  state.counters["x_file"] = looseSeconds > 0.0 ? bundleSeconds / looseSeconds : 0.0;
  World::Reset();
}
BENCHMARK(BM_OpenBundleAndLoadMesh)->Unit(benchmark::kMillisecond);

}  // namespace
