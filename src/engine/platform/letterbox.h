// Letterbox: where the phone screen sits in the desktop window. The screen is
// scaled to fit with its shape kept and centred, with bars on the two other
// sides; window points map back to phone-screen pixels.
#pragma once

#include <optional>

#include "engine/core/math/vector.h"

namespace engine {

struct Letterbox {
  // The phone screen's rectangle in the window, origin at the top left.
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  int screenWidth = 0, screenHeight = 0;

  // Fits a phone screen of screenWidth x screenHeight into the window.
  static Letterbox Fit(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

  // The phone-screen pixel (origin at the bottom left) under a window point
  // (origin at the top left); none in the bars.
  std::optional<Vector2> ToScreen(float windowX, float windowY) const;
  // The same, but a point in the bars goes to the nearest screen edge (a
  // finger dragged off the screen stays on its edge).
  Vector2 ToScreenClamped(float windowX, float windowY) const;
};

}  // namespace engine
