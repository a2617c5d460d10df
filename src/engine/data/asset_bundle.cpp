#include "engine/data/asset_bundle.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/sprite.h"
#include "engine/data/texture2d.h"
#include "engine/data/zip_archive.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::vector<Ref<AssetBundle>>& Loaded() {
  static std::vector<Ref<AssetBundle>> loaded;
  return loaded;
}

void Prune() {
  std::erase_if(Loaded(), [](const Ref<AssetBundle>& b) { return !b; });
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsSceneEntry(const std::string& lowerPath) {
  if (lowerPath.ends_with(".scene.json")) return true;
  return lowerPath.starts_with("scenes/") && lowerPath.ends_with(".json");
}

// The path without the extension (both parts of the compound ones).
std::string StemPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return folder + AssetNameOf(path);
}

std::string CanonicalKey(const std::string& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
  if (ec) canonical = fs::absolute(fs::path(path), ec).lexically_normal();
  return canonical.string();
}

}  // namespace

// ------------------------------------------------------------ loading

AssetBundle::AssetBundle(std::unique_ptr<ZipArchive> archive, std::string name, std::string key)
    : Object(std::move(name)), archive_(std::move(archive)), key_(std::move(key)) {
  for (const std::string& path : archive_->names()) {
    Entry e;
    e.path = path;
    e.lowerPath = Lower(path);
    e.lowerStemPath = Lower(StemPath(path));
    e.assetName = AssetNameOf(path);
    e.lowerName = Lower(e.assetName);
    e.kind = AssetKindOf(path);
    if (IsSceneEntry(e.lowerPath)) {
      e.kind = AssetKind::Scene;
      scenes_.push_back(std::move(e));
    } else {
      entries_.push_back(std::move(e));
    }
  }
}

AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::Open(std::unique_ptr<ZipArchive> archive, const std::string& name, const std::string& key) {
  Prune();
  const std::string lower = Lower(name);
  for (const Ref<AssetBundle>& b : Loaded())
    if (Lower(b->name()) == lower) {
      Debug::LogError("AssetBundle: can't load " + archive->name() + ": another bundle named '" + b->name() +
                      "' is already loaded");
      return nullptr;
    }
  std::unique_ptr<AssetBundle> bundle(new AssetBundle(std::move(archive), name, key));
  AssetBundle* raw = bundle.get();
  World::Get().AdoptAsset(std::move(bundle));
  AssetResolvers::Add(raw);
  SceneManager::AddSceneSource(raw);
  Loaded().emplace_back(raw);
  return raw;
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
  const std::string key = CanonicalKey(path);
  Prune();
  for (const Ref<AssetBundle>& b : Loaded())
    if (!b->key_.empty() && b->key_ == key) {
      Debug::LogError("AssetBundle.LoadFromFile: " + path + " is already loaded (bundle '" + b->name() + "')");
      return b.get();
    }
  std::unique_ptr<ZipArchive> archive = ZipArchive::OpenFile(path);
  if (!archive) return nullptr;
  return Open(std::move(archive), fs::path(path).filename().string(), key);
}

AssetBundle* AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& name) {
  std::unique_ptr<ZipArchive> archive = ZipArchive::OpenMemory(std::move(bytes), name);
  if (!archive) return nullptr;
  return Open(std::move(archive), name, {});
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  Prune();
  std::vector<AssetBundle*> out;
  for (const Ref<AssetBundle>& b : Loaded()) out.push_back(b.get());
  return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  for (AssetBundle* b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
}

// ------------------------------------------------------------- assets

std::string AssetBundle::Label(const Entry& entry) const { return name() + "/" + entry.path; }

std::vector<std::size_t> AssetBundle::Matches(std::string_view name) const {
  const std::string lower = Lower(name);
  std::vector<std::size_t> out;
  auto add = [&](auto member) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].*member == lower && std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  };
  add(&Entry::lowerPath);
  add(&Entry::lowerStemPath);
  add(&Entry::lowerName);
  return out;
}

bool AssetBundle::Contains(const std::string& name) const { return !closed_ && !Matches(name).empty(); }

Object* AssetBundle::Pick(const Entry& entry, std::string_view requested, const AssetQuery& query) const {
  const std::string wanted = Lower(AssetNameOf(requested));
  Object* first = nullptr;
  for (const Ref<Object>& ref : entry.loaded) {
    Object* o = ref.get();
    if (!o || !query.Accepts(o)) continue;
    const std::string lowerName = Lower(o->name());
    if (lowerName == wanted || lowerName == entry.lowerName) return o;
    if (!first) first = o;
  }
  if (first) return first;
  // A component of a prefab's root, for references typed by component.
  for (const Ref<Object>& ref : entry.loaded)
    if (auto* go = dynamic_cast<GameObject*>(ref.get()))
      for (const auto& c : go->components())
        if (query.Accepts(c.get())) return c.get();
  return nullptr;
}

void AssetBundle::LoadEntry(Entry& entry, AssetLoadMode mode) {
  (mode == AssetLoadMode::Natural ? entry.naturalTried : entry.textTried) = true;
  std::optional<std::vector<std::uint8_t>> bytes = archive_->Read(entry.path);
  if (!bytes) {
    entry.failed = true;
    return;
  }
  AssetFile file{entry.assetName, Label(entry), name(), entry.kind, *bytes};
  entry.loading = true;
  AssetLoadResult result = LoadAssetFile(file, mode);
  entry.loading = false;
  if (result.failed) entry.failed = true;
  for (Object* o : result.assets) entry.loaded.emplace_back(o);
}

Object* AssetBundle::FromEntry(Entry& entry, std::string_view requested, const AssetQuery& query) {
  if (Object* o = Pick(entry, requested, query)) return o;
  // A reference back into a file that is being loaded finds nothing.
  if (entry.loading || closed_) return nullptr;
  if (QueryWantsOnlyText(query) && entry.kind != AssetKind::Text) {
    if (!entry.textTried) LoadEntry(entry, AssetLoadMode::AsText);
    return Pick(entry, requested, query);
  }
  if (!entry.naturalTried) {
    LoadEntry(entry, AssetLoadMode::Natural);
    if (Object* o = Pick(entry, requested, query)) return o;
  }
  if (entry.kind == AssetKind::Image && QueryAcceptsSprite(query)) {
    for (const Ref<Object>& ref : entry.loaded)
      if (auto* texture = dynamic_cast<Texture2D*>(ref.get())) {
        if (Sprite* sprite = SpriteOfTexture(texture)) entry.loaded.emplace_back(sprite);
        return Pick(entry, requested, query);
      }
  }
  return nullptr;
}

Object* AssetBundle::Find(std::string_view name, const AssetQuery& query, bool log) {
  if (closed_) {
    if (log) Debug::LogError("AssetBundle '" + this->name() + "': can't load '" + std::string(name) + "': the bundle is unloaded");
    return nullptr;
  }
  const std::vector<std::size_t> matches = Matches(name);
  if (matches.empty()) {
    if (log) Debug::LogError("AssetBundle '" + this->name() + "': no asset named '" + std::string(name) + "'");
    return nullptr;
  }
  bool failedNow = false, failedBefore = false;
  std::string found;
  for (std::size_t index : matches) {
    Entry& entry = entries_[index];
    const bool wasFailed = entry.failed;
    if (Object* o = FromEntry(entry, name, query)) return o;
    if (entry.failed) (wasFailed ? failedBefore : failedNow) = true;
    if (found.empty())
      for (const Ref<Object>& ref : entry.loaded)
        if (ref) {
          found = ref->TypeName();
          break;
        }
  }
  if (!log || failedNow) return nullptr;  // the loader has said what is wrong with the file
  if (failedBefore)
    Debug::LogError("AssetBundle '" + this->name() + "': '" + std::string(name) +
                    "' can't be loaded (its file failed to load before)");
  else
    Debug::LogError("AssetBundle '" + this->name() + "': '" + std::string(name) + "' is not a " + query.typeName +
                    (found.empty() ? "" : " (it is a " + found + ")"));
  return nullptr;
}

Object* AssetBundle::LoadAsset(const std::string& name, const AssetQuery& query) { return Find(name, query, true); }

std::vector<Object*> AssetBundle::LoadAssetWithSubAssets(const std::string& name) {
  std::vector<Object*> out;
  if (!Find(name, AssetQuery{}, true)) return out;
  for (std::size_t index : Matches(name)) {
    for (const Ref<Object>& ref : entries_[index].loaded)
      if (ref) out.push_back(ref.get());
    if (!out.empty()) break;
  }
  return out;
}

std::vector<Object*> AssetBundle::LoadAllAssets() {
  std::vector<Object*> out;
  if (closed_) return out;
  for (Entry& entry : entries_) {
    if (!entry.naturalTried) LoadEntry(entry, AssetLoadMode::Natural);
    for (const Ref<Object>& ref : entry.loaded)
      if (ref) out.push_back(ref.get());
  }
  return out;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.path);
  return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> out;
  for (const Entry& e : scenes_) out.push_back(e.path);
  return out;
}

// ----------------------------------------------------------- unloading

void AssetBundle::Close() {
  closed_ = true;
  AssetResolvers::Remove(this);
  SceneManager::RemoveSceneSource(this);
  std::erase_if(Loaded(), [this](const Ref<AssetBundle>& b) { return !b || b.get() == this; });
  for (Entry& e : entries_) e.loaded.clear();
  archive_.reset();
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (closed_) return;
  if (unloadAllLoadedObjects) {
    std::vector<Ref<Object>> owned;
    for (const Entry& e : entries_) owned.insert(owned.end(), e.loaded.begin(), e.loaded.end());
    for (const Ref<Object>& ref : owned)
      if (ref) Object::DestroyImmediate(ref.get());
  }
  Close();
  Object::DestroyImmediate(this);
}

void AssetBundle::DestroyNow() {
  if (!closed_) Close();
  Object::DestroyNow();
}

// --------------------------------------------- references and scenes

Object* AssetBundle::ResolveInBundle(std::string_view bundle, std::string_view name, const AssetQuery& query) {
  if (closed_ || Lower(bundle) != Lower(this->name())) return nullptr;
  return Find(name, query, false);
}

bool AssetBundle::Locate(const Object* asset, AssetLocation* out) const {
  if (!asset || closed_) return false;
  for (const Entry& e : entries_) {
    if (std::none_of(e.loaded.begin(), e.loaded.end(), [&](const Ref<Object>& r) { return r.get() == asset; }))
      continue;
    // The asset that a reference by the entry's name and the asset's type finds.
    const Object* named = nullptr;
    const Object* first = nullptr;
    for (const Ref<Object>& r : e.loaded) {
      const Object* o = r.get();
      if (!o || std::string_view(o->TypeName()) != asset->TypeName()) continue;
      if (!first) first = o;
      if (!named && Lower(o->name()) == e.lowerName) named = o;
    }
    if ((named ? named : first) != asset) return false;
    out->bundle = name();
    out->name = e.assetName;
    out->resource.clear();
    return true;
  }
  return false;
}

const AssetBundle::Entry* AssetBundle::FindScene(std::string_view name) const {
  const std::string lower = Lower(name);
  for (const Entry& e : scenes_)
    if (e.lowerName == lower) return &e;
  return nullptr;
}

bool AssetBundle::HasScene(std::string_view name) const { return !closed_ && FindScene(name) != nullptr; }

std::optional<std::vector<std::uint8_t>> AssetBundle::ReadScene(std::string_view name) {
  const Entry* e = FindScene(name);
  if (!e || closed_) {
    Debug::LogError("AssetBundle '" + this->name() + "': no scene named '" + std::string(name) + "'");
    return std::nullopt;
  }
  return archive_->Read(e->path);
}

std::string AssetBundle::ScenePath(std::string_view name) const {
  const Entry* e = FindScene(name);
  return this->name() + "/" + (e ? e->path : std::string(name));
}

}  // namespace engine
