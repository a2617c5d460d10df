/*
 * Scales a paint texture in place by a mask's alpha, and gives a view of a texture's texels
 * without copying them.
 */
#include "engine/paint/paint_ops.h"

#include <string>

#include "engine/core/log.h"
#include "engine/data/texture2d.h"

namespace engine::PaintOps {

bool MultiplyByMask(Texture2D* paint, const Texture* mask, std::string_view owner) {
  const std::string who(owner);
  if (!paint || !mask || paint->texels().empty() || mask->texels().empty()) {
    Debug::LogError("Multiply by mask on '" + who + "': the paint or the mask texture is missing or empty");
    return false;
  }
  if (paint->width() != mask->width() || paint->height() != mask->height()) {
    Debug::LogError("Multiply by mask on '" + who + "': the mask is " + std::to_string(mask->width()) + "x" +
                    std::to_string(mask->height()) + " but the paint is " + std::to_string(paint->width()) + "x" +
                    std::to_string(paint->height()));
    return false;
  }
  std::span<Color32> out = paint->GetRawPixels();
  std::span<const Color32> m = mask->texels();
  if (out.size() != m.size()) return false;
  // Adding 127 before the division rounds to nearest: 100 times 130 is 13000, which gives 51 where
  // plain integer division gives 50. Alpha 255 leaves a channel unchanged.
  auto mul = [](std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Colour is scaled together with alpha, so a texel under mask alpha 0 becomes zero in all four
    // channels.
    const std::uint8_t a = m[i].a;
    out[i] = Color32(mul(out[i].r, a), mul(out[i].g, a), mul(out[i].b, a), mul(out[i].a, a));
  }
  paint->Apply();
  return true;
}

std::span<const Color32> Texels(const Texture* texture) {
  if (!texture) return {};
  return texture->texels();
}

}  // namespace engine::PaintOps
