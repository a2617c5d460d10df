// ToggleSwapSprites: shows a toggle's state by swapping the sprite and colour
// of an image, and passes each change on through OnValueChanged.
#pragma once

#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/data/fields.h"
#include "engine/data/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

namespace Nivo::UI {

class ToggleSwapSprites : public engine::Behaviour {
  ENGINE_COMPONENT(ToggleSwapSprites)
  ENGINE_FIELDS(ToggleSwapSprites, FIELD(onSprite), FIELD(offSprite), FIELD(onColor), FIELD(offColor), FIELD(image))

 public:
  using ValueChangedCallback = std::function<void(bool)>;

  engine::Ref<engine::Sprite> onSprite;
  engine::Ref<engine::Sprite> offSprite;
  engine::Color onColor{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color offColor{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Ref<engine::Image> image;
  ValueChangedCallback OnValueChanged;

  void Awake() override;
  void OnEnable() override;

  // The toggle's state (false without a toggle).
  bool GetValue() const;
  // Puts the sprite and colour of the state on the image.
  void RefreshUI();
  // The toggle's listener.
  void OnValueChange(bool on);

 private:
  engine::Ref<engine::Toggle> toggle;
};

}  // namespace Nivo::UI
