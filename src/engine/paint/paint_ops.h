// Whole-texture paint operations: multiplying a paint texture by a mask
// (what is left after the mask is taken off) and reading a texture's texels
// in place for coverage measures.
#pragma once

#include <span>
#include <string_view>

#include "engine/core/math/color.h"

namespace engine {

class Texture;
class Texture2D;

namespace PaintOps {

// Every channel of every paint texel times the mask's alpha there. A mask of
// another size than the paint, or a missing or empty texture, logs one error
// naming `owner` and changes nothing (false).
bool MultiplyByMask(Texture2D* paint, const Texture* mask, std::string_view owner);

// The texels of a plain or render texture, row 0 at the bottom, without a
// copy; empty for none. Valid until the texture changes size.
std::span<const Color32> Texels(const Texture* texture);

}  // namespace PaintOps
}  // namespace engine
