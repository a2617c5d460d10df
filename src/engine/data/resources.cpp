/*
 * Turns a resource path into an asset and remembers the result. LoadObject checks the path, drops
 * dead cache entries and looks for a cached asset the query accepts; failing that, it hands the
 * candidate files one by one to LoadFile until one gives an asset. LoadFile decides by extension,
 * then by JSON content, what to make. The world's pool owns the asset and the cache only refers to
 * it, so an asset destroyed elsewhere simply drops out of the cache.
 */
#include "engine/data/resources.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/atomic_file.h"
#include "engine/data/data_asset.h"
#include "engine/data/json_io.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/sprite.h"
#include "engine/data/texture2d.h"
#include "engine/data/scene_file.h"
#include "engine/data/text_asset.h"
#include "engine/data/type_registry.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// 256 shifted left by 20 is 268,435,456 bytes (256 MiB), the limit ReadBytes passes on.
constexpr std::size_t kMaxResourceBytes = std::size_t{256} << 20;

struct Loader {
  std::string name;
  std::vector<std::string> extensions;
  ResourceLoader load;
};

// One path can have several entries, one for each kind of asset it was loaded as.
struct Cached {
  std::string path;
  Ref<Object> asset;
};

struct State {
  std::vector<Loader> loaders;
  std::vector<Cached> cache;
};

// Built on first use, so a loader can be added even while other files' static objects are still
// being initialised.
State& S() {
  static State s;
  return s;
}

bool IsTextExtension(const std::string& ext) {
  static const char* const kText[] = {"",     ".txt",  ".json", ".csv", ".tsv", ".bytes", ".xml",
                                      ".html", ".htm", ".yaml", ".yml", ".md",  ".fnt"};
  for (const char* t : kText)
    if (ext == t) return true;
  return false;
}

// Gives the last extension only, with ASCII letters lowered: "clay.mat.JSON" gives ".json".
std::string LowerExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// A resource path stays inside the resources folder.
bool ValidPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  fs::path p{std::string(path)};
  // Whole parts are compared, so "a/../b" is refused while a name such as "a..b" passes.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// Files answering to a path: the exact file, then files of the folder whose
// name without extension is the path's last part (sorted by name).
std::vector<fs::path> Candidates(std::string_view path) {
  std::vector<fs::path> out;
  fs::path root = Resources::folder();
  fs::path exact = root / std::string(path);
  // With error codes a missing or unreadable folder gives a shorter or empty list instead of an
  // exception.
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) out.push_back(exact);
  fs::path dir = exact.parent_path();
  std::string stem = exact.filename().string();
  if (!fs::is_directory(dir, ec)) return out;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const fs::path& p = it->path();
    if (p == exact || !p.has_extension()) continue;
    // "clay" answers to clay.png and to compound endings such as clay.mat.json.
    std::string file = p.filename().string();
    // For the stem "clay", clay.png matches by its stem and clay.mat.json by the prefix "clay.";
    // clayish.png matches neither.
    if (p.stem().string() == stem || file.rfind(stem + ".", 0) == 0) found.push_back(p);
  }
  // Directory order is unspecified; sorting keeps the choice between clay.csv and clay.txt the
  // same on every run.
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

// An empty text asset to show to a query, which tells whether text is wanted before a file is
// read.
const TextAsset& TextProbe() {
  static const TextAsset probe;
  return probe;
}

// Answers from the type alone, so that no prefab has to be built just to be turned down.
bool AcceptsGameObject(const AssetQuery& q) {
  return !q.accepts || (q.type && (*q.type == typeid(GameObject) || *q.type == typeid(Object)));
}

bool ReadBytes(const fs::path& file, std::vector<std::uint8_t>* out) {
  std::string bytes, error;
  ReadStatus status = ReadWholeFile(file.string(), kMaxResourceBytes, &bytes, &error);
  if (status == ReadStatus::Ok) {
    out->assign(bytes.begin(), bytes.end());
    return true;
  }
  if (status == ReadStatus::TooLarge)
    Debug::LogError("Resources: " + file.string() + " is larger than the largest resource accepted");
  else
    Debug::LogError("Resources: can't read " + file.string() + (error.empty() ? "" : ": " + error));
  return false;
}

// Makes an asset of the wanted type from one file, or null. Sets *tried when
// some kind of asset was attempted (for the mismatch message).
std::unique_ptr<Object> LoadFile(std::string_view path, const fs::path& file, const AssetQuery& query,
                                 std::string* madeInstead) {
  const std::string ext = LowerExtension(file);
  const bool wantsText = query.Accepts(&TextProbe());
  std::vector<std::uint8_t> bytes;
  // Reading waits until some branch needs the bytes, and a failure is remembered so that it is not
  // tried or logged again.
  int read = 0;  // 0 not yet, 1 read, -1 failed (logged once)
  auto bytesNow = [&]() -> bool {
    if (read == 0) read = ReadBytes(file, &bytes) ? 1 : -1;
    return read > 0;
  };

  // Text comes first: a query that accepts text gets a .json file as raw text, even if it holds a
  // prefab or data asset.
  if (wantsText && IsTextExtension(ext)) {
    if (!bytesNow()) return nullptr;
    return std::make_unique<TextAsset>(file.stem().string(), std::move(bytes));
  }
  // Loaders of other asset kinds.
  std::vector<Loader> loaders = S().loaders;
  for (const Loader& l : loaders) {
    if (std::find(l.extensions.begin(), l.extensions.end(), ext) == l.extensions.end()) continue;
    if (!bytesNow()) return nullptr;
    // The bytes are only lent: they go when this function returns, so a loader must copy what it
    // keeps.
    ResourceFile rf{std::string(path), file.string(), ext, bytes};
    std::unique_ptr<Object> made = l.load(rf, query);
    if (made && query.Accepts(made.get())) return made;
    if (made) *madeInstead = made->TypeName();
  }
  if (ext == ".json") {
    if (!bytesNow()) return nullptr;
    Json doc;
    // The path "props/crate" is labelled "Resources/props/crate.json" in messages; a path that has
    // an extension stays as it is.
    const std::string label = "Resources/" + std::string(path) + (fs::path(std::string(path)).has_extension() ? "" : ext);
    // A parse error here is the file's problem whatever was asked: one message.
    if (!ParseJson(bytes, label, &doc)) return nullptr;
    if (doc.is_object() && doc.contains("root")) {
      if (!AcceptsGameObject(query)) {
        *madeInstead = "prefab";
        return nullptr;
      }
      GameObject* go = SceneFile::LoadParsedPrefab(doc, label);
      // The template was made in the pool; the caller adopts it again.
      if (!go) return nullptr;
      return World::Get().ReleaseAsset(go);
    }
    if (doc.is_object() && doc.contains("type") && doc["type"].is_string()) {
      const RegisteredType* entry = TypeRegistry::Find(doc["type"].get<std::string>());
      if (entry && entry->category == TypeCategory::DataAsset) {
        // A throwaway instance answers whether the query accepts this type before the record
        // itself is loaded.
        std::unique_ptr<DataAsset> probe = entry->CreateDataAsset();
        if (!query.Accepts(probe.get())) {
          *madeInstead = entry->name;
          return nullptr;
        }
        return DataAsset::Load(bytes, label);
      }
    }
  }
  // Last resort: a file with any other extension still becomes text when the query accepts text.
  if (wantsText) {
    if (!bytesNow()) return nullptr;
    return std::make_unique<TextAsset>(file.stem().string(), std::move(bytes));
  }
  return nullptr;
}

}  // namespace

std::string Resources::folder() { return (fs::path(Application::streamingAssetsPath()) / "Resources").string(); }

Object* Resources::LoadObject(std::string_view path, const AssetQuery& query, bool logMismatch) {
  if (!ValidPath(path)) {
    Debug::LogError("Resources: the path '" + std::string(path) + "' is not inside the resources folder");
    return nullptr;
  }
  State& s = S();
  std::erase_if(s.cache, [](const Cached& c) { return !c.asset; });
  // Paths are compared as written, so "clay" and "clay.png" are cached apart and give two objects
  // for the same file.
  for (const Cached& c : s.cache)
    if (c.path == path && query.Accepts(c.asset.get())) return c.asset.get();

  std::vector<fs::path> files = Candidates(path);
  if (files.empty()) return nullptr;
  std::string madeInstead;
  for (const fs::path& file : files) {
    std::unique_ptr<Object> made = LoadFile(path, file, query, &madeInstead);
    if (!made) continue;
    // Cached only once fully made: a prefab that asks for its own path meanwhile finds no entry,
    // and the nesting guard in the scene file code ends that recursion.
    Object* raw = World::Get().AdoptAsset(std::move(made));
    s.cache.push_back({std::string(path), Ref<Object>(raw)});
    return raw;
  }
  if (logMismatch)
    Debug::LogError("Resources: '" + std::string(path) + "' is not a " + query.typeName +
                    (madeInstead.empty() ? "" : " (it is a " + madeInstead + ")"));
  return nullptr;
}

bool Resources::Exists(std::string_view path) { return ValidPath(path) && !Candidates(path).empty(); }

void Resources::AddLoader(std::string name, std::vector<std::string> extensions, ResourceLoader loader) {
  // Removing first makes a repeated name a replacement; the new loader goes to the end and is
  // tried last.
  RemoveLoader(name);
  S().loaders.push_back({std::move(name), std::move(extensions), std::move(loader)});
}

void Resources::RemoveLoader(std::string_view name) {
  std::erase_if(S().loaders, [&](const Loader& l) { return l.name == name; });
}

void Resources::UnloadAsset(Object* asset) {
  if (!asset) return;
  State& s = S();
  auto it = std::find_if(s.cache.begin(), s.cache.end(), [&](const Cached& c) { return c.asset.get() == asset; });
  if (it == s.cache.end()) return;
  // Forgotten before it is destroyed, so that no lookup during destruction can return it. Assets
  // that are not in the cache are left alone.
  s.cache.erase(it);
  Object::DestroyImmediate(asset);
}

int Resources::UnloadUnusedAssets() {
  // The world finds what is unreferenced; this test only says which kinds may go, so text and data
  // assets stay loaded.
  return World::Get().ReleaseUnreferencedAssets([](const Object* o) {
    if (HasFlag(o->hideFlags(), HideFlags::DontUnloadUnusedAsset)) return false;
    // Render textures are targets someone draws into: they go explicitly.
    return dynamic_cast<const Material*>(o) || dynamic_cast<const Texture2D*>(o) || dynamic_cast<const Mesh*>(o) ||
           dynamic_cast<const Sprite*>(o);
  });
}

bool Resources::Locate(const Object* asset, AssetLocation* out) {
  if (!asset) return false;
  for (const Cached& c : S().cache)
    if (c.asset.get() == asset) {
      *out = AssetLocation{};
      out->resource = c.path;
      return true;
    }
  return false;
}

}  // namespace engine
