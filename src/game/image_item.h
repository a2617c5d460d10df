// ImageItem: a plain item record with a picture (gift boxes, doughs); its id
// in lower case is its short name.
#pragma once

#include <string>

#include "engine/core/math/color.h"
#include "engine/data/fields.h"
#include "engine/data/texture.h"
#include "game/item.h"
#include "game/unlock_manager.h"

class ImageItem : public Item {
  ENGINE_FIELDS(ImageItem, FIELD(id), FIELD(image), FIELD(color), FIELD(defaultUnlock))

 public:
  std::string id;
  engine::Ref<engine::Texture> image;
  engine::Color color = engine::Color::white();
  UnlockManager::UnlockType defaultUnlock = UnlockManager::UnlockType::LockedUntilMet;

  std::string GetShortName() const override;
};
