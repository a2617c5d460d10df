// Opens a bundle built from the input and loads everything in it. The zip
// container itself is fuzzed by zip_open; here the input is a list of
// entries, each a small valid file of one kind (texture, model, sound,
// material, prefab, data asset, scene, text) spliced with fuzz bytes, so that
// the loaders see files that are nearly right.
//
// Input: records of [kind][cut][length][length bytes]; an entry is the
// kind's template with the bytes written over it from position `cut`
// (scaled to the template), or the bytes alone when `cut` is 255.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/image_codec.h"
#include "engine/data/scene_manager.h"
#include "engine/data/sprite.h"
#include "engine/data/text_asset.h"
#include "engine/data/wav_codec.h"
#include "engine/data/zip_archive.h"
#include "fuzz_common.h"
#include "gltf_builder.h"
#include "scene_fuzz_types.h"

namespace {

// Copies the characters without a closing zero byte.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A triangle with one morph target, a skin of one joint and a material, as .gltf text.
std::vector<uint8_t> ModelTemplate() {
  // These arrays and the JSON below must agree. The buffer holds positions at 0 (36 bytes), morph
  // deltas at 36 (36), the matrix at 72 (64), joints at 136 (24) and weights at 160 (48), 208
  // bytes in all. The buffer's length is computed, but the views' offsets and lengths are written
  // out, so a change to an array means changing them too.
  const float floats[] = {0, 0, 0, 1, 0, 0, 0, 1, 0,    // positions
                          0, 0.1f, 0, 0, 0.1f, 0, 0, 0, 0,  // morph deltas
                          1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // inverse bind matrix
  std::vector<uint8_t> bin(reinterpret_cast<const uint8_t*>(floats), reinterpret_cast<const uint8_t*>(floats) + sizeof floats);
  // Four joint slots for each of three vertices. All name joint 0 of the skin, and only the first
  // slot has weight, so the weights of a vertex add up to 1.
  const uint16_t joints[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const float weights[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  bin.insert(bin.end(), reinterpret_cast<const uint8_t*>(joints), reinterpret_cast<const uint8_t*>(joints) + sizeof joints);
  bin.insert(bin.end(), reinterpret_cast<const uint8_t*>(weights), reinterpret_cast<const uint8_t*>(weights) + sizeof weights);
  const std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
    "nodes": [{"name": "Body", "mesh": 0, "skin": 0}, {"name": "Bone", "translation": [0, 1, 0]}],
    "skins": [{"joints": [1], "inverseBindMatrices": 2}],
    "materials": [{"name": "skin", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.5, 1]}}],
    "meshes": [{"name": "tri", "extras": {"targetNames": ["Lift"]}, "primitives": [{"material": 0,
      "attributes": {"POSITION": 0, "JOINTS_0": 3, "WEIGHTS_0": 4}, "targets": [{"POSITION": 1}]}]}],
    "buffers": [{"byteLength": )" + std::to_string(bin.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
                           fixtures::Base64(bin) + R"("}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                    {"buffer": 0, "byteOffset": 72, "byteLength": 64}, {"buffer": 0, "byteOffset": 136, "byteLength": 24},
                    {"buffer": 0, "byteOffset": 160, "byteLength": 48}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
                  {"bufferView": 2, "componentType": 5126, "count": 1, "type": "MAT4"},
                  {"bufferView": 3, "componentType": 5123, "count": 3, "type": "VEC4"},
                  {"bufferView": 4, "componentType": 5126, "count": 3, "type": "VEC4"}]})";
  return Bytes(text);
}

std::vector<uint8_t> PngTemplate() {
  engine::ImageData image;
  image.width = image.height = 2;
  // Red, green, blue and a half-transparent white, so the file carries a real alpha channel.
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  return engine::EncodePNG(image);
}

// The extension goes on the entry's name and tells the bundle which loader to use; two kinds share
// .json and differ only in content.
struct Kind {
  const char* extension;
  std::vector<uint8_t> bytes;
};

const std::vector<Kind>& Kinds() {
  // The order matters twice. An input's kind byte picks a row by its index modulo 8, so moving
  // rows changes what saved inputs mean. The templates also refer to e0 (texture), e1 (model), e2
  // (sound), e3 (material) and e4 (prefab): these names fit when an input lists its entries in
  // this same order. Built once and kept for later inputs.
  static const std::vector<Kind> kinds = {
      {".png", PngTemplate()},
      {".gltf", ModelTemplate()},
      {".wav", engine::EncodeWav16(std::vector<float>{0.0f, 0.5f, -0.5f, 0.25f}, 2, 8000)},
      {".mat.json", Bytes(R"({"shader": "Standard", "colors": {"_Color": "#FF8000"}, "floats": {"_Cutoff": 0.5},
                              "textures": {"_MainTex": {"texture": {"name": "e0"}, "scale": [2, 2]}}, "keywords": ["_ALPHATEST_ON"]})")},
      {".json", Bytes(R"({"root": {"name": "P", "components": [{"type": "FuzzProbe", "fields": {"mesh": {"name": "e1"},
                           "texture": {"name": "e0"}, "clip": {"name": "e2"}, "material": {"name": "e3"}}}],
                          "children": [{"prefab": {"name": "e1"}, "name": "Model"}]}})")},
      {".json", Bytes(R"({"type": "FuzzLevel", "fields": {"title": "x", "mesh": {"name": "e1"}, "prefab": {"name": "e4"},
                          "parts": [{"tag": "Head", "mood": "Busy"}]}})")},
      {".scene.json", Bytes(R"({"objects": [{"prefab": {"name": "e4"}, "name": "Placed", "overrides": [
                               {"type": "FuzzProbe", "fields": {"count": 3}}]},
                               {"name": "Probe", "components": [{"type": "FuzzProbe", "fields": {"prefab": {"name": "e4"},
                               "buddy": {"name": "e4"}, "target": {"id": 1}}}], "id": 1}]})")},
      {".txt", Bytes("\xEF\xBB\xBFtext")},
  };
  return kinds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::SetUpOnce();
  engine::ZipEntries entries;
  size_t at = 0;
  // A record needs its three header bytes, and a shorter tail is ignored. Ten entries at most keep
  // a run short.
  while (at + 3 <= size && entries.size() < 10) {
    const Kind& kind = Kinds()[data[at] % Kinds().size()];
    const uint8_t cut = data[at + 1];
    // Clipped to what is left: a length byte of 200 with 5 bytes remaining gives 5. The loop
    // condition keeps the subtraction from wrapping around.
    const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    std::vector<uint8_t> file;
    if (cut == 255) {
      file.assign(bytes, bytes + length);
    } else {
      file = kind.bytes;
      // Scales cut to the template. With 200 bytes, cut 51 and length 10, writing starts at 200 *
      // 51 / 255 = 40; the odd cut then ends the file at 50, while cut 50 would start at 39 and
      // keep the rest. Bytes that run past the end make the file longer.
      const size_t from = file.size() * cut / 255;
      if (file.size() < from + length) file.resize(from + length);
      std::copy(bytes, bytes + length, file.begin() + static_cast<long>(from));
      // An odd cut also ends the file after the written bytes.
      if (cut % 2) file.resize(from + length);
    }
    // The name is the entry's position, e0 to e9, so names never repeat and the templates'
    // references can find them.
    entries.emplace_back("e" + std::to_string(entries.size()) + kind.extension, std::move(file));
  }
  if (entries.empty()) return 0;
  std::optional<std::vector<uint8_t>> zip = engine::BuildZip(entries);
  if (!zip) return 0;

  // Starts from an empty world, so a crash depends on this input alone and can be repeated. The
  // active scene gives the objects made below a place to go.
  engine::World::Reset();
  engine::World& world = engine::World::Get();
  world.SetActiveScene(world.CreateScene("Fuzz"));
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(std::move(*zip), "fuzzbundle");
  if (!bundle) __builtin_trap();  // BuildZip's archives always open
  // A broken entry may fail to load, but what the bundle does list must be a live object; the trap
  // reports anything else as a crash.
  for (engine::Object* asset : bundle->LoadAllAssets())
    if (!asset || asset->destroyed()) __builtin_trap();
  // Asks for each name as types it may not have, so a mismatch must be handled too. Only a prefab
  // result is used, and only when there is one.
  for (const std::string& name : bundle->GetAllAssetNames()) {
    (void)bundle->LoadAsset<engine::Sprite>(name);
    (void)bundle->LoadAsset<engine::TextAsset>(name);
    if (auto* prefab = bundle->LoadAsset<engine::GameObject>(name)) engine::Instantiate(prefab);
  }
  // Cuts the path at its first dot, so e6.scene.json loads as e6. Additive loading keeps the
  // scenes loaded before it.
  for (const std::string& path : bundle->GetAllScenePaths())
    engine::SceneManager::LoadScene(path.substr(0, path.find('.')), engine::LoadSceneMode::Additive);
  // Lets the placed objects run once while the bundle is still there.
  world.Frame(1.0 / 60.0);
  bundle->Unload(true);
  // A frame after the unload shows whether anything in the world still reaches for what the bundle
  // took away.
  world.Frame(1.0 / 60.0);
  // Clears the world before returning, so that objects of this input are not still held when leaks
  // are looked for.
  engine::World::Reset();
  return 0;
}
