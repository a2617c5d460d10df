/*
 * Starts from an opaque white square and then overwrites only the alpha of each pixel, from its
 * distance to the centre.
 */
#include "ring_sprite.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

engine::ImageData MakeRingSprite(int size, float inner, float outer) {
  engine::ImageData image;
  image.width = size;
  image.height = size;
  image.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 255);
  const float half = 0.5f * static_cast<float>(size);
  const float edge = 1.5f / half;  // a pixel and a half of soft edge
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - half) / half;
      const float dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Each ramp is 0.5 at its radius and spans one edge width, about 0.047 for size 64. A ring
      // clearly thinner than that doesn't reach full alpha.
      const float a = std::clamp((r - inner) / edge + 0.5f, 0.0f, 1.0f) * std::clamp((outer - r) / edge + 0.5f, 0.0f, 1.0f);
      image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + 3] =
          static_cast<std::uint8_t>(std::lrint(a * 255.0f));
    }
  return image;
}

}  // namespace contentgen
