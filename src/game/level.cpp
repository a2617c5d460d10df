/*
 * Patches a level clone in place from an override and looks up its body parts. ApplyOverride
 * copies level-wide fields first, then opens the portrait bundle if one is named, then merges part
 * data by body part. Bundles come through the shared cache, and each successful open is recorded
 * in the returned list, so the caller can release exactly the references taken.
 */
#include "game/level.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/data/asset_bundle.h"
#include "game/manage_bundle.h"
#include "support/text/text_util.h"

namespace {

// Override and customer bundle names are read trimmed and in lower case.
std::string TrimLower(std::string_view text) { return Nivo::Txt::LowerInvariant(Nivo::Txt::TrimWhiteSpace(text)); }

std::string BundlePath(const std::string& bundleName) {
  return (std::filesystem::path(ModelItem::GetAssetBundlesPath()) / TrimLower(bundleName)).string();
}

// Opens the bundle named `bundleName` through the cache and puts its first
// asset, as a T (null when it is none), in `asset`. The bundle joins
// `opened` (its reference is then the caller's). False, logged, when the
// bundle does not open.
template <class T>
bool OpenFirstAsset(const std::string& bundleName, std::vector<engine::AssetBundle*>& opened, T*& asset) {
  asset = nullptr;
  const std::string path = BundlePath(bundleName);
  engine::AssetBundle* bundle = ManageBundle::LoadFromFile(path);
  if (!bundle) {
    engine::Debug::LogError("Couldn't load asset bundle: " + path);
    return false;
  }
  // Recorded before the asset is checked: an empty bundle, or one whose first asset has another
  // type, still holds a reference to release.
  opened.push_back(bundle);
  std::vector<engine::Object*> assets = bundle->LoadAllAssets();
  if (!assets.empty()) asset = dynamic_cast<T*>(assets.front());
  return true;
}

}  // namespace

Level::PartInfo* Level::GetPart(BodyPart part) {
  for (PartInfo& info : parts)
    if (info.bodyPart == part) return &info;
  return nullptr;
}

const Level::PartInfo* Level::GetPart(BodyPart part) const {
  return const_cast<Level*>(this)->GetPart(part);
}

std::vector<engine::AssetBundle*> Level::ApplyOverride(const Override* toApply, bool force) {
  std::vector<engine::AssetBundle*> opened;
  if (!toApply || (!toApply->active && !force)) return opened;
  opened.reserve(2);
  const Override& o = *toApply;

  // Copied without a check, so an empty request or default colour replaces the level's own value.
  // An empty customerResource, by contrast, keeps it.
  request = o.request;
  requestColor = o.requestColor;
  todo = o.todo;
  if (!o.customerResource.empty()) customerResource = TrimLower(o.customerResource);
  portraitBorderColor = o.portraitBorderColor;
  displayNotepad = o.displayNotepad;
  canBeDeformed = o.canBeDeformed;
  applyRandomRotationToItems = o.applyRandomRotationToItems;
  if (o.overridePaintBrushScale) paintBrushScale = o.paintBrushScale;
  if (o.overrideMoldingScale) {
    moldingScale = o.moldingScale;
    moldingStrengthScale = o.moldingStrengthScale;
  }

  if (o.overridePortrait) {
    engine::Texture* texture = nullptr;
    if (!o.portraitOverride.empty()) OpenFirstAsset(o.portraitOverride, opened, texture);
    // Assigned even when nothing was loaded: an empty name or a failed open clears the portrait.
    portrait = texture;
  }

  // The portrait bundle may already be in the list, so it must be returned here too.
  if (parts.empty() || o.parts.empty()) return opened;

  for (std::size_t i = 0; i < o.parts.size(); ++i)
    if (o.parts[i].paintMask)
      engine::Debug::LogError("Paint mask in override: " + std::to_string(i) + " of level: " + name() +
                              " should NOT contain a direct texture reference. Use overridePaintMask instead");

  // The level's parts drive the merge: the first override entry for the same body part wins, and
  // entries for a part the level lacks are ignored.
  for (PartInfo& part : parts) {
    const PartInfo* from = nullptr;
    for (const PartInfo& candidate : o.parts)
      if (candidate.bodyPart == part.bodyPart) {
        from = &candidate;
        break;
      }
    if (!from) continue;
    // Lists are replaced whole, not appended: three items overridden by an empty list leave none.
    if (o.overrideItems) {
      part.placeTitle = from->placeTitle;
      part.items = from->items;
      part.placeDisableAutoSkip = from->placeDisableAutoSkip;
    }
    if (o.overrideSecondaryItems) {
      part.secondaryPlaceTitle = from->secondaryPlaceTitle;
      part.secondaryItems = from->secondaryItems;
      part.placeSecondaryDisableAutoSkip = from->placeSecondaryDisableAutoSkip;
    }
    if (o.overrideBrushes) part.brushes = from->brushes;
    if (o.overrideSculptZones) part.sculptZones = from->sculptZones;
    if (!o.overridePaintMask.empty()) {
      // One reference per matching part, as each part holds the mask.
      engine::Texture2D* mask = nullptr;
      // A failed open keeps the old mask, while a bundle without a texture first sets it to null;
      // colour and cutoff change either way.
      if (OpenFirstAsset(o.overridePaintMask, opened, mask)) part.paintMask = mask;
      part.visualMaskColor = from->visualMaskColor;
      part.visualMaskCutoff = from->visualMaskCutoff;
    }
  }
  return opened;
}
