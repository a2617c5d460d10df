/*
 * Builds a square white picture row by row, working out the alpha once per row from how far the
 * row's centre lies outside the band.
 */
#include "paint_masks.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

engine::ImageData MakeBandMask(int size, float from, float to, float edge, float opacity) {
  engine::ImageData image;
  image.width = image.height = size;
  image.rgba.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
    const float outside = std::max(from - v, v - to);
    float a = 1.0f;
    // With no edge the band stops hard and nothing is divided by zero; with edge 0.25, a row 0.125
    // outside keeps half the opacity.
    if (outside > 0.0f) a = edge > 0.0f ? std::max(0.0f, 1.0f - outside / edge) : 0.0f;
    const auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(a * opacity, 0.0f, 1.0f) * 255.0f));
    for (int x = 0; x < size; ++x) image.rgba.insert(image.rgba.end(), {255, 255, 255, alpha});
  }
  return image;
}

}  // namespace contentgen
