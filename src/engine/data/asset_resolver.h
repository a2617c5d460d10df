// Asset references in data files: an AssetLocation names an asset by bundle
// and name or by a path in the resources folder, and AssetResolvers turns it
// into a live object. Asset bundles register an AssetResolver; resource paths
// go to Resources.
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/object.h"
#include "engine/data/fields.h"

namespace engine {

// Where an asset lives: a bundle and a name, or a path in the resources folder.
struct AssetLocation {
  std::string bundle;
  std::string name;
  std::string resource;

  bool isResource() const { return !resource.empty(); }
  // "asset 'hat' in bundle 'items'" or "resource 'Prefabs/Hat'", for messages.
  std::string Describe() const;
};

// The type a reference wants: its name (for messages) and a test of a candidate.
// An empty query accepts any object.
struct AssetQuery {
  const char* typeName = "Object";
  bool (*accepts)(const Object*) = nullptr;
  const std::type_info* type = nullptr;  // the class asked for, when known

  bool Accepts(const Object* o) const { return o && (!accepts || accepts(o)); }
  template <class T>
  static AssetQuery For() {
    return AssetQuery{TypeNameOf<T>(), [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; },
                      &typeid(T)};
  }
};

class AssetResolver {
 public:
  // A resolver leaves the list when it is destroyed.
  virtual ~AssetResolver();

  // The asset of bundle `bundle` named `name` that the query accepts, loading
  // it if need be; null when this resolver has no such asset. A missing asset
  // is not logged here: the caller logs it with the file and field asking.
  virtual Object* ResolveInBundle(std::string_view bundle, std::string_view name, const AssetQuery& query) = 0;
  // Where an asset of this resolver lives (for dumps); false when it is not one of its own.
  virtual bool Locate(const Object* /*asset*/, AssetLocation* /*out*/) const { return false; }
};

class AssetResolvers {
 public:
  // Resolvers are asked newest first. Adding twice keeps one entry.
  static void Add(AssetResolver* resolver);
  static void Remove(AssetResolver* resolver);

  // The asset at `location`, or null (nothing logged). Resource locations
  // load through Resources; bundle locations ask the resolvers.
  static Object* Resolve(const AssetLocation& location, const AssetQuery& query);
  template <class T>
  static T* Resolve(const AssetLocation& location) {
    return dynamic_cast<T*>(Resolve(location, AssetQuery::For<T>()));
  }
  // Where an asset lives, asking the resolvers and Resources.
  static bool Locate(const Object* asset, AssetLocation* out);
};

}  // namespace engine
