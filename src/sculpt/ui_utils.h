// UIUtils: whether a screen point lies over the user interface, so that a
// touch that starts on a button never moves a tool or the model.
//
// The question goes to the UI event system's raycast (EventSystem::current);
// tests may install a raycaster function of their own in its place.
#pragma once

#include <functional>

#include "engine/core/math/vector.h"

class UIUtils {
 public:
  // What HitsUI asks: true when the UI event system's raycast of every UI
  // raycaster finds at least one element under the screen point.
  using UiRaycaster = std::function<bool(const engine::Vector2& screenPosition)>;

  // True when some UI element lies under `screenPosition` (pixels from the
  // lower left); false when there is no event system.
  static bool HitsUI(const engine::Vector2& screenPosition);

  // Installs a function HitsUI asks instead of the event system; an empty
  // function goes back to the event system.
  static void SetUiRaycaster(UiRaycaster raycaster);
  static bool HasUiRaycaster();
};
