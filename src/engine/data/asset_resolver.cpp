/*
 * Turns locations into live objects, and objects back into locations, by walking one process-wide
 * list of resolvers from the newest to the oldest. Resource paths skip the list and go straight to
 * Resources, which is also asked last when an object's location is wanted. The list holds plain
 * pointers and owns none of them; a resolver's destructor takes its own entry out.
 */
#include "engine/data/asset_resolver.h"

#include <algorithm>
#include <vector>

#include "engine/data/resources.h"

namespace engine {
namespace {

std::vector<AssetResolver*>& List() {
  static std::vector<AssetResolver*> list;
  return list;
}

}  // namespace

std::string AssetLocation::Describe() const {
  if (isResource()) return "resource '" + resource + "'";
  return "asset '" + name + "' in bundle '" + bundle + "'";
}

AssetResolver::~AssetResolver() { AssetResolvers::Remove(this); }

void AssetResolvers::Add(AssetResolver* resolver) {
  if (!resolver) return;
  auto& list = List();
  if (std::find(list.begin(), list.end(), resolver) == list.end()) list.push_back(resolver);
}

void AssetResolvers::Remove(AssetResolver* resolver) {
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), resolver), list.end());
}

Object* AssetResolvers::Resolve(const AssetLocation& location, const AssetQuery& query) {
  if (location.isResource()) return Resources::LoadObject(location.resource, query, /*logMissing=*/false);
  // A resolver may load assets that resolve further references: walk a copy.
  std::vector<AssetResolver*> list = List();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // An earlier resolver's load may have removed or destroyed this one, so the copied pointer is
    // looked up in the live list before it is called.
    if (std::find(List().begin(), List().end(), *it) == List().end()) continue;
    if (Object* found = (*it)->ResolveInBundle(location.bundle, location.name, query))
      if (query.Accepts(found)) return found;
  }
  return nullptr;
}

bool AssetResolvers::Locate(const Object* asset, AssetLocation* out) {
  if (!asset) return false;
  std::vector<AssetResolver*> list = List();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->Locate(asset, out)) return true;
  return Resources::Locate(asset, out);
}

}  // namespace engine
