// Level: the data asset of one level (the customer's request, the portrait
// and instructions, the step scales, and per body part the items, brushes,
// paint mask and sculpt zones). A build works on a clone; a level list entry
// may carry an Override that changes the clone.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"
#include "engine/data/texture.h"
#include "engine/data/texture2d.h"
#include "game/brush_item.h"
#include "game/model_item.h"

namespace engine {
class AssetBundle;
}

enum class BodyPart { Head = 0 };
ENGINE_ENUM(BodyPart, Head)

class Level : public engine::DataAsset {
  ENGINE_DATA_ASSET(Level)

 public:
  // A zone of the molding step: a snap tag and its offset.
  struct SculptZone {
    ENGINE_FIELDS(SculptZone, FIELD(tag), FIELD(offset))
   public:
    std::string tag;
    engine::Vector3 offset{0.0f};
  };

  // What the steps offer for one body part.
  struct PartInfo {
    ENGINE_FIELDS(PartInfo, FIELD(bodyPart), FIELD(placeTitle), FIELD(items), FIELD(placeDisableAutoSkip),
                  FIELD(secondaryPlaceTitle), FIELD(secondaryItems), FIELD(placeSecondaryDisableAutoSkip),
                  FIELD(brushes), FIELD(paintMask), FIELD(visualMaskColor), FIELD(visualMaskCutoff),
                  FIELD(sculptZones), FIELD(addTagsForAll))
   public:
    BodyPart bodyPart = BodyPart::Head;
    std::string placeTitle;
    std::vector<engine::Ref<ModelItem>> items;
    bool placeDisableAutoSkip = false;
    std::string secondaryPlaceTitle;
    std::vector<engine::Ref<ModelItem>> secondaryItems;
    bool placeSecondaryDisableAutoSkip = false;
    std::vector<engine::Ref<BrushItem>> brushes;
    engine::Ref<engine::Texture2D> paintMask;
    engine::Color visualMaskColor{245.0f / 255.0f, 226.0f / 255.0f, 205.0f / 255.0f, 1.0f};
    float visualMaskCutoff = 0.95f;
    std::vector<SculptZone> sculptZones;
    bool addTagsForAll = true;
  };

  // Per-entry changes to a clone of a shared level.
  struct Override {
    ENGINE_FIELDS(Override, FIELD(active), FIELD(request), FIELD(requestColor), FIELD(todo),
                  FIELD(overridePortrait), FIELD(portraitOverride), FIELD(portraitBorderColor),
                  FIELD(displayNotepad), FIELD(canBeDeformed), FIELD(overridePaintBrushScale),
                  FIELD(paintBrushScale), FIELD(overrideMoldingScale), FIELD(moldingScale),
                  FIELD(moldingStrengthScale), FIELD(mainMaterialOverride), FIELD(customerResource),
                  FIELD(applyRandomRotationToItems), FIELD(overrideItems), FIELD(overrideSecondaryItems),
                  FIELD(overrideSculptZones), FIELD(overridePaintMask), FIELD(overrideBrushes), FIELD(parts))
   public:
    bool active = false;
    std::string request;
    engine::Color requestColor = engine::Color::black();
    std::string todo;
    bool overridePortrait = true;
    std::string portraitOverride;
    engine::Color portraitBorderColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool displayNotepad = true;
    bool canBeDeformed = true;
    bool overridePaintBrushScale = false;
    float paintBrushScale = 1.0f;
    bool overrideMoldingScale = false;
    float moldingScale = 1.0f;
    float moldingStrengthScale = 1.0f;
    std::string mainMaterialOverride;
    std::string customerResource;
    bool applyRandomRotationToItems = false;
    bool overrideItems = true;
    bool overrideSecondaryItems = true;
    bool overrideSculptZones = false;
    std::string overridePaintMask;
    bool overrideBrushes = false;
    std::vector<PartInfo> parts;
  };

  ENGINE_FIELDS(Level, FIELD(canBeDeformed), FIELD(applyRandomRotationToItems), FIELD(parts), FIELD(paintableTags),
                FIELD(paintBrushScale), FIELD(moldingScale), FIELD(moldingStrengthScale), FIELD(request),
                FIELD(requestColor), FIELD(todo), FIELD(portrait), FIELD(portraitBorderColor),
                FIELD(displayNotepad), FIELD(prefab), FIELD(customerResource))

 public:
  Level() = default;
  Level(const Level& other) = default;

  bool canBeDeformed = true;
  bool applyRandomRotationToItems = false;
  std::vector<PartInfo> parts;
  std::vector<std::string> paintableTags;
  float paintBrushScale = 1.0f;
  float moldingScale = 1.0f;
  float moldingStrengthScale = 1.0f;
  std::string request;
  engine::Color requestColor = engine::Color::black();
  std::string todo;
  engine::Ref<engine::Texture> portrait;
  engine::Color portraitBorderColor{0.0f, 0.0f, 0.0f, 0.0f};
  bool displayNotepad = true;
  engine::Ref<engine::GameObject> prefab;
  std::string customerResource;

  // The first entry for that body part, or null.
  PartInfo* GetPart(BodyPart part);
  const PartInfo* GetPart(BodyPart part) const;

  // Applies the override to this level (always a clone, never the asset in
  // its bundle) and gives back the bundles it opened, each holding one
  // reference that the caller releases later. Empty, changing nothing, when
  // `toApply` is null or neither active nor forced.
  std::vector<engine::AssetBundle*> ApplyOverride(const Override* toApply, bool force);
};
