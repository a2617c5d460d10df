#include "game/manage_bundle.h"

#include <algorithm>

#include "engine/core/log.h"

std::vector<ManageBundle::ManagedBundle>& ManageBundle::managedBundles = [] () -> std::vector<ManagedBundle>& {
  // Never freed: holders destroyed while the program exits still use it.
  auto* list = new std::vector<ManagedBundle>();
  list->reserve(128);
  return *list;
}();

namespace {

// Lower case without the locale: bundle paths are ASCII by convention.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

ManageBundle::ManagedBundle* ManageBundle::FindEntry(const engine::AssetBundle* bundle) {
  if (!bundle) return nullptr;
  for (ManagedBundle& entry : managedBundles)
    if (entry.assetBundle.get() == bundle) return &entry;
  return nullptr;
}

const ManageBundle::ManagedBundle* ManageBundle::Find(const engine::AssetBundle* bundle) { return FindEntry(bundle); }

std::vector<engine::Ref<engine::AssetBundle>>& ManageBundle::pendingReleases() {
  // Never freed, like the cache.
  static auto* list = new std::vector<engine::Ref<engine::AssetBundle>>();
  return *list;
}

void ManageBundle::ReleasePending() {
  static bool releasing = false;
  if (releasing || pendingReleases().empty()) return;
  releasing = true;
  std::vector<engine::Ref<engine::AssetBundle>> pending;
  pending.swap(pendingReleases());
  for (const engine::Ref<engine::AssetBundle>& bundle : pending) AddRef(bundle.get(), -1);
  releasing = false;
}

engine::AssetBundle* ManageBundle::LoadFromFile(const std::string& path) {
  ReleasePending();
  const std::string key = Lower(path);
  // A bundle unloaded behind the cache's back leaves an empty entry: drop it
  // and open the file again.
  std::erase_if(managedBundles, [&](const ManagedBundle& e) { return e.path == key && !e.assetBundle; });
  for (ManagedBundle& entry : managedBundles) {
    if (entry.path == key) {
      ++entry.refCount;
      return entry.assetBundle.get();
    }
  }
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
  if (!bundle) {
    engine::Debug::LogError("Couldn't load asset bundle at: " + path);
    return nullptr;
  }
  // The same bundle under another path (a link, a "./"): share its entry.
  if (ManagedBundle* existing = FindEntry(bundle)) {
    ++existing->refCount;
    return bundle;
  }
  managedBundles.push_back(ManagedBundle{bundle, 1, key});
  engine::Debug::Log("Opened asset bundle: " + path);
  return bundle;
}

void ManageBundle::AddRef(engine::AssetBundle* bundle, int refCountToAdd) {
  ReleasePending();
  if (refCountToAdd == 0 || !bundle) return;
  ManagedBundle* entry = FindEntry(bundle);
  if (!entry) {
    if (refCountToAdd > 0) engine::Debug::LogError("Cannot find bundle to AddRef to: " + bundle->name());
    return;
  }
  entry->refCount += refCountToAdd;
  if (entry->refCount > 0) return;
  engine::Debug::Log("Released asset bundle: " + entry->path);
  bundle->Unload(true);
  std::erase_if(managedBundles, [](const ManagedBundle& e) { return !e.assetBundle || e.refCount <= 0; });
}

void ManageBundle::ResetForTests() {
  pendingReleases().clear();
  std::vector<ManagedBundle> entries;
  entries.swap(managedBundles);
  for (ManagedBundle& entry : entries)
    if (entry.assetBundle) entry.assetBundle->Unload(true);
}

// --- the holder component ---

ManageBundle::ManageBundle(const ManageBundle& other) : Behaviour(other), assetBundle(other.assetBundle) {
  AddRef(assetBundle.get(), 1);
}

ManageBundle::~ManageBundle() {
  // Destroyed with its object before it woke: the memory goes while the
  // world sweeps its dead objects, where unloading a bundle is not safe, so
  // the reference is given back at the next cache call.
  if (assetBundle) pendingReleases().push_back(assetBundle);
}

void ManageBundle::SetBundle(engine::AssetBundle* bundle) {
  Release();
  assetBundle = bundle;
}

void ManageBundle::Release() {
  engine::AssetBundle* held = assetBundle.get();
  assetBundle.reset();
  AddRef(held, -1);
}

void ManageBundle::Awake() { awoken_ = true; }

void ManageBundle::OnDestroy() { Release(); }

void ManageBundle::DestroyNow() {
  if (!awoken_ && !destroyed()) Release();
  Behaviour::DestroyNow();
}
