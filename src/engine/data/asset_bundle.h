// AssetBundle: a zip archive of named assets (prefabs, data assets,
// materials, models, textures, sounds, texts) and scenes, opened from the
// read-only data folder. Assets load on first request and are kept; the
// bundle owns them, so unloading it with its objects destroys them and every
// handle to them reads missing. While loaded, the bundle answers asset
// references of data files ({"bundle": .., "name": ..}) and offers its
// scenes to SceneManager. docs/bundles.md describes the layout.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/asset_loaders.h"
#include "engine/data/asset_resolver.h"
#include "engine/data/scene_manager.h"

namespace engine {

class ZipArchive;

class AssetBundle : public Object, public AssetResolver, public SceneSource {
 public:
  static constexpr const char* kTypeName = "AssetBundle";
  const char* TypeName() const override { return kTypeName; }

  // Opens the bundle file at `path`; its name is the file name. Null with
  // one logged error naming the file when it is missing or not a sound zip
  // archive, or when another loaded bundle has the same name. Loading a path
  // that is already loaded logs an error and gives the loaded bundle.
  static AssetBundle* LoadFromFile(const std::string& path);
  // The same from bytes in memory (kept by the bundle); `name` is its name.
  static AssetBundle* LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& name);
  // Every bundle now loaded, in load order.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  // Unloads every loaded bundle.
  static void UnloadAllAssetBundles(bool unloadAllObjects);

  ~AssetBundle() override;

  // --- assets ---
  // The asset called `name` that is a T: names match the entry's full path,
  // its path without the extension, or its file name without the extension
  // ("models/Blob.glb", "models/blob", "blob"), in any letter case. A model
  // gives its prefab, meshes, materials or textures; an image its texture or
  // a sprite of it; a prefab also any component of its root. Null with one
  // logged error naming the bundle and the asset when nothing matches, or
  // when the file can't be read (then the error names the file).
  template <class T>
  T* LoadAsset(const std::string& name) {
    return dynamic_cast<T*>(LoadAsset(name, AssetQuery::For<T>()));
  }
  Object* LoadAsset(const std::string& name) { return LoadAsset(name, AssetQuery{}); }
  Object* LoadAsset(const std::string& name, const AssetQuery& query);
  // Every asset of the named entry: its main asset, then the rest (a
  // model's meshes, materials and textures).
  std::vector<Object*> LoadAssetWithSubAssets(const std::string& name);
  // Every asset of every entry but the scenes, in archive order, each
  // entry's main asset first. Files that can't be read are logged and left out.
  std::vector<Object*> LoadAllAssets();
  template <class T>
  std::vector<T*> LoadAllAssets() {
    std::vector<T*> out;
    for (Object* o : LoadAllAssets())
      if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  // True when some entry answers to the name (nothing is loaded).
  bool Contains(const std::string& name) const;
  // The entries' paths, scenes left out, in archive order.
  std::vector<std::string> GetAllAssetNames() const;
  // The paths of the scene entries ("<name>.scene.json" anywhere, or any
  // .json below a top-level "scenes/" folder).
  std::vector<std::string> GetAllScenePaths() const;
  // True when the bundle holds scenes.
  bool isStreamedSceneAssetBundle() const { return !scenes_.empty(); }

  // Closes the bundle: it stops answering references and offering scenes
  // and is destroyed. With `unloadAllLoadedObjects` every asset it loaded is
  // destroyed too, so handles to them read missing; otherwise they live on
  // in the runtime pool.
  void Unload(bool unloadAllLoadedObjects);

  // --- AssetResolver ---
  Object* ResolveInBundle(std::string_view bundle, std::string_view name, const AssetQuery& query) override;
  bool Locate(const Object* asset, AssetLocation* out) const override;

  // --- SceneSource ---
  bool HasScene(std::string_view name) const override;
  std::optional<std::vector<std::uint8_t>> ReadScene(std::string_view name) override;
  std::string ScenePath(std::string_view name) const override;
  std::string BundleName() const override { return name(); }

 protected:
  void DestroyNow() override;

 private:
  struct Entry {
    std::string path;       // as stored in the archive
    std::string lowerPath;  // for matching
    std::string lowerStemPath;
    std::string lowerName;
    std::string assetName;  // AssetNameOf(path)
    AssetKind kind = AssetKind::Text;
    std::vector<Ref<Object>> loaded;  // main asset first
    bool naturalTried = false;
    bool textTried = false;
    bool failed = false;
    bool loading = false;
  };

  AssetBundle(std::unique_ptr<ZipArchive> archive, std::string name, std::string key);
  static AssetBundle* Open(std::unique_ptr<ZipArchive> archive, const std::string& name, const std::string& key);
  std::vector<std::size_t> Matches(std::string_view name) const;
  const Entry* FindScene(std::string_view name) const;
  // The entry's asset that the query accepts, loading as needed.
  Object* FromEntry(Entry& entry, std::string_view requested, const AssetQuery& query);
  void LoadEntry(Entry& entry, AssetLoadMode mode);
  Object* Pick(const Entry& entry, std::string_view requested, const AssetQuery& query) const;
  Object* Find(std::string_view name, const AssetQuery& query, bool log);
  void Close();
  std::string Label(const Entry& entry) const;

  std::unique_ptr<ZipArchive> archive_;
  std::string key_;  // the canonical path (empty for bundles from memory)
  std::vector<Entry> entries_;  // assets
  std::vector<Entry> scenes_;
  bool closed_ = false;
};

}  // namespace engine
