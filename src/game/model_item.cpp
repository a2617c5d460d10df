/*
 * Derives an item's file paths from its asset name and spawns its template. The same trimmed,
 * lower-case name serves as the bundle's file name and as the template's name inside it, while a
 * generic override changes only the thumbnail and the short name.
 */
#include "game/model_item.h"

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/asset_bundle.h"
#include "game/bundles_shaders_patcher.h"
#include "game/manage_bundle.h"
#include "support/text/text_util.h"

std::string ModelItem::GetAssetBundlesPath() {
  return (std::filesystem::path(engine::Application::streamingAssetsPath()) / assetBundlesSubdirectory / "android")
      .string();
}

std::string ModelItem::GetAssetName(const std::string& nameOverride) const {
  const std::string& source = nameOverride.empty() ? name() : nameOverride;
  // Only the last underscore counts, whatever follows it: Hat_Red gives hat, and a name whose sole
  // underscore comes first gives an empty string.
  const std::size_t last = source.rfind('_');
  // One piece: the name itself; several: every piece but the last.
  std::string result = last == std::string::npos ? source : source.substr(0, last);
  return Nivo::Txt::LowerInvariant(result);
}

std::string ModelItem::GetAssetNameWithGenericOverride() const {
  // An item that is not generic ignores genericOverride even when it is filled in.
  if (generic && !genericOverride.empty()) return GetAssetName(genericOverride);
  return GetAssetName();
}

std::string ModelItem::GetBundlePath() const {
  return (std::filesystem::path(GetAssetBundlesPath()) / GetAssetName()).string();
}

std::string ModelItem::GetThumbnailPath() const {
  // The suffix is added after trimming, so its own underscore survives: hat_red becomes
  // hat_red_thumb.png.
  return (std::filesystem::path(GetAssetBundlesPath()) / (GetAssetNameWithGenericOverride() + thumbnailSuffix))
      .string();
}

engine::Vector3 ModelItem::GetOffsetFor(const std::string& otherTag) const {
  // Tags are compared with case, and the first of several equal entries wins.
  for (const TagOffset& offset : tagOffsets)
    if (offset.otherTag == otherTag) return offset.otherOffset;
  return engine::Vector3(0.0f);
}

engine::GameObject* ModelItem::Instantiate(const engine::Vector3& position) const {
  const std::string path = GetBundlePath();
  // This counts one reference, which every path below must either give back or hand on.
  engine::AssetBundle* bundle = ManageBundle::LoadFromFile(path);
  if (!bundle) {
    engine::Debug::LogError("Couldn't load bundle at: " + path);
    return nullptr;
  }
  const std::string assetName = GetAssetName();
  auto* original = bundle->LoadAsset<engine::GameObject>(assetName);
  if (!original) {
    engine::Debug::LogError("Couldn't load asset from bundle: " + path + " named: " + assetName);
    // Give the reference back: nothing holds the bundle for this item.
    ManageBundle::AddRef(bundle, -1);
    return nullptr;
  }
  engine::GameObject* instance = engine::Instantiate(original);
  BundlesShadersPatcher::PatchShaders(instance);
  // SetBundle takes over the reference already counted and adds none. An extra AddRef here would
  // keep the bundle open after the instance is gone.
  instance->AddComponent<ManageBundle>()->SetBundle(bundle);
  instance->transform()->set_position(position);
  return instance;
}
