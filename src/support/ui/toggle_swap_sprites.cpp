/*
 * Mirrors a toggle's state on an image. Awake finds the toggle and subscribes to its changes,
 * OnEnable catches up with its present state, and each change repaints the image before the
 * callback runs.
 */
#include "support/ui/toggle_swap_sprites.h"

#include "engine/core/game_object.h"

namespace Nivo::UI {

void ToggleSwapSprites::Awake() {
  toggle = gameObject()->GetComponent<engine::Toggle>();
  if (toggle) toggle->onValueChanged().AddListener(this, &ToggleSwapSprites::OnValueChange);
}

void ToggleSwapSprites::OnEnable() { RefreshUI(); }

bool ToggleSwapSprites::GetValue() const { return toggle && toggle->isOn(); }

void ToggleSwapSprites::RefreshUI() {
  if (!image) return;
  const bool on = GetValue();
  image->set_sprite(on ? onSprite.get() : offSprite.get());
  image->set_color(on ? onColor : offColor);
}

void ToggleSwapSprites::OnValueChange(bool on) {
  RefreshUI();
  // The callback is optional, and calling an empty std::function would throw.
  if (OnValueChanged) OnValueChanged(on);
}

}  // namespace Nivo::UI
