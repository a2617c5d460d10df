// Resources: assets by path from the resources folder,
// Application::streamingAssetsPath()/Resources/. A path has no extension
// ("lockit/global" finds lockit/global.txt, .csv, .json, .bytes, ...); a path
// with an extension names the file exactly. Text files load as TextAsset, a
// JSON record of a registered data-asset type as that data asset, a JSON
// prefab file as a template object; other kinds (textures, meshes, sounds)
// load through loaders that their asset classes add. Loaded assets live in
// the world's pool and are cached: loading the same path and type again
// gives the same object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/asset_resolver.h"

namespace engine {

// The file a resource loader is handed.
struct ResourceFile {
  std::string path;       // the resource path asked for ("Textures/wood")
  std::string file;       // the file on disk
  std::string extension;  // lower case with the dot (".png"); empty for none
  std::span<const std::uint8_t> bytes;
};

// Makes an asset from a file, or returns null when it makes nothing that
// `query` accepts (without logging). Decoding errors it logs itself, naming
// the file.
using ResourceLoader = std::function<std::unique_ptr<Object>(const ResourceFile& file, const AssetQuery& query)>;

class Resources {
 public:
  // The asset at `path` of type T, or null. A missing path is not logged (a
  // resource may be optional); a file that exists but can't become a T is.
  template <class T>
  static T* Load(std::string_view path) {
    return dynamic_cast<T*>(LoadObject(path, AssetQuery::For<T>()));
  }
  static Object* Load(std::string_view path) { return LoadObject(path, AssetQuery{}); }
  static Object* LoadObject(std::string_view path, const AssetQuery& query, bool logMismatch = true);
  // True when some file answers to the path.
  static bool Exists(std::string_view path);

  // Adds a loader for files with one of `extensions` (lower case, with the
  // dot). A loader added again under the same name replaces the old one.
  static void AddLoader(std::string name, std::vector<std::string> extensions, ResourceLoader loader);
  static void RemoveLoader(std::string_view name);

  // Destroys a loaded asset and forgets it; the next Load reads the file again.
  static void UnloadAsset(Object* asset);
  // Releases the run-time materials, textures, meshes and sprites (copies
  // made by renderers, textures made in code, ...) that no live object,
  // bundle or handle references any more; assets marked
  // HideFlags::DontUnloadUnusedAsset stay. Returns how many went.
  static int UnloadUnusedAssets();
  // The resource location of a loaded asset (for dumps).
  static bool Locate(const Object* asset, AssetLocation* out);

  // <streamingAssetsPath>/Resources
  static std::string folder();
};

}  // namespace engine
