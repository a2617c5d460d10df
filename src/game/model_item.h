// ModelItem: a placeable decoration. It names the bundle its template lives
// in and its thumbnail, gives its snap tag and offsets, and makes an
// instance that keeps its bundle open for as long as it lives.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "game/scriptable_item.h"

namespace engine {
class GameObject;
}

class ModelItem : public ScriptableItem {
  ENGINE_DATA_ASSET(ModelItem)

 public:
  // How far this item sits from an item of another tag.
  struct TagOffset {
    ENGINE_FIELDS(TagOffset, FIELD(otherTag), FIELD(otherOffset))
   public:
    std::string otherTag;
    engine::Vector3 otherOffset{0.0f};
  };

  static constexpr const char* eyeTag = "Eye";
  static constexpr const char* hairTag = "Hair";
  static constexpr const char* modelSuffix = "_Model";
  static constexpr const char* thumbnailSuffix = "_thumb.png";
  static constexpr const char* assetBundlesSubdirectory = "AssetBundles";

  ENGINE_FIELDS(ModelItem, FIELD(tag), FIELD(tagOffsets), FIELD(snapRadiusMultiplier), FIELD(generic),
                FIELD(genericOverride), FIELD(useRotateOnDrag), FIELD(moldable), FIELD(canRotate),
                FIELD(minRotation), FIELD(maxRotation))

 public:
  ModelItem() = default;
  ModelItem(const ModelItem& other) = default;

  std::string tag;
  std::vector<TagOffset> tagOffsets;
  float snapRadiusMultiplier = 1.0f;
  bool generic = true;
  std::string genericOverride;
  bool useRotateOnDrag = true;
  bool moldable = false;
  bool canRotate = false;
  engine::Vector3 minRotation{0.0f, -35.0f, 0.0f};
  engine::Vector3 maxRotation{0.0f, 35.0f, 0.0f};

  // The folder of every bundle of the game: the read-only data folder,
  // then "AssetBundles", then "android".
  static std::string GetAssetBundlesPath();

  // `nameOverride` (or this asset's name when it is empty) without its last
  // "_" piece when it has several, in lower case: Hat_Red_Model gives hat_red.
  std::string GetAssetName(const std::string& nameOverride = {}) const;
  // The shared name of a generic item with an override, else the own name.
  std::string GetAssetNameWithGenericOverride() const;
  std::string GetShortName() const override { return GetAssetNameWithGenericOverride(); }
  // The bundle holding the template: always named after the item itself.
  std::string GetBundlePath() const;
  std::string GetThumbnailPath() const;
  // The offset against `otherTag`, zero when none is given.
  engine::Vector3 GetOffsetFor(const std::string& otherTag) const;

  // A new instance of the template at `position`, holding one reference to
  // its bundle until it is destroyed; null (logged) when the bundle or the
  // template is missing.
  engine::GameObject* Instantiate(const engine::Vector3& position) const;
};
