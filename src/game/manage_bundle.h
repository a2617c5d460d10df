// ManageBundle: the reference-counted cache of asset bundles, keyed by the
// bundle file's path in lower case, so each file is opened once however many
// users share it and is unloaded (with every object loaded from it) when the
// last reference is given back. As a component it holds one reference for
// the object it sits on and gives it back when that object is destroyed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/asset_bundle.h"

class ManageBundle : public engine::Behaviour {
  ENGINE_COMPONENT(ManageBundle)

 public:
  // One cached bundle.
  struct ManagedBundle {
    engine::Ref<engine::AssetBundle> assetBundle;
    int refCount = 0;
    std::string path;  // the bundle file's path, in lower case
  };

  // Every cached bundle (room for 128 reserved up front). It lives for the
  // whole process, so holders destroyed while the program exits still find it.
  static std::vector<ManagedBundle>& managedBundles;

  // One more reference to the bundle at `path` (compared in lower case),
  // opening the file on first use. Null, with the error "Couldn't load asset
  // bundle at: " + path, when the file does not open.
  static engine::AssetBundle* LoadFromFile(const std::string& path);
  // Adds `refCountToAdd` references to a cached bundle; at 0 or below the
  // bundle is unloaded with its objects and its entry dropped. A positive
  // amount for an unknown bundle logs "Cannot find bundle to AddRef to: " +
  // its name; a negative one is ignored. Nothing happens for 0 or null.
  static void AddRef(engine::AssetBundle* bundle, int refCountToAdd);
  // The cached entry of a bundle, or null (tests and debugging).
  static const ManagedBundle* Find(const engine::AssetBundle* bundle);
  // Gives back the references of holders that were destroyed before they
  // ever woke (they get no OnDestroy; their memory goes at the end of the
  // frame). Every cache call does this first.
  static void ReleasePending();
  // Unloads every cached bundle and empties the cache (tests).
  static void ResetForTests();

  // --- the holder component ---
  // The one bundle this component keeps a reference to.
  engine::Ref<engine::AssetBundle> assetBundle;

  ManageBundle() = default;
  // A copy (an instantiated copy of the holder's object) takes a reference
  // of its own, so each holder gives back exactly the one it holds.
  ManageBundle(const ManageBundle& other);
  ~ManageBundle() override;

  // Gives back the reference held (if any) and keeps `bundle`, whose
  // reference the caller has already taken.
  void SetBundle(engine::AssetBundle* bundle);
  void Awake() override;
  // Gives back the reference held.
  void OnDestroy() override;

 protected:
  // A holder destroyed on its own before it ever woke gets no OnDestroy; it
  // gives its reference back here instead.
  void DestroyNow() override;

 private:
  static ManagedBundle* FindEntry(const engine::AssetBundle* bundle);
  static std::vector<engine::Ref<engine::AssetBundle>>& pendingReleases();
  void Release();

  bool awoken_ = false;
};
