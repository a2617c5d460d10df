/*
 * Fits one rectangle into another and maps points back through the result, undoing offset and
 * scale and flipping y.
 */
#include "engine/platform/letterbox.h"

#include <algorithm>

namespace engine {

Letterbox Letterbox::Fit(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
  Letterbox box;
  box.screenWidth = screenWidth;
  box.screenHeight = screenHeight;
  // The rectangle stays empty, which the mapping methods check before dividing by its size.
  if (screenWidth < 1 || screenHeight < 1 || windowWidth < 1 || windowHeight < 1) return box;
  // The smaller ratio makes both sides fit: 1000x2000 in 800x1000 takes 0.5, giving 500x1000 at x
  // = 150.
  const float scale = std::min(static_cast<float>(windowWidth) / static_cast<float>(screenWidth),
                               static_cast<float>(windowHeight) / static_cast<float>(screenHeight));
  box.width = static_cast<float>(screenWidth) * scale;
  box.height = static_cast<float>(screenHeight) * scale;
  box.x = (static_cast<float>(windowWidth) - box.width) * 0.5f;
  box.y = (static_cast<float>(windowHeight) - box.height) * 0.5f;
  return box;
}

std::optional<Vector2> Letterbox::ToScreen(float windowX, float windowY) const {
  if (width <= 0.0f || height <= 0.0f) return std::nullopt;
  // Right and bottom edges already belong to the bars.
  if (windowX < x || windowY < y || windowX >= x + width || windowY >= y + height) return std::nullopt;
  return ToScreenClamped(windowX, windowY);
}

Vector2 Letterbox::ToScreenClamped(float windowX, float windowY) const {
  if (width <= 0.0f || height <= 0.0f) return {0.0f, 0.0f};
  const float sx = (windowX - x) / width * static_cast<float>(screenWidth);
  const float sy = (windowY - y) / height * static_cast<float>(screenHeight);
  // Results can equal w or h, one past the last pixel index.
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  // Window rows run down, screen rows up.
  return {std::clamp(sx, 0.0f, w), std::clamp(h - sy, 0.0f, h)};
}

}  // namespace engine
