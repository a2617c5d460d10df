// Paint masks for the content builder: which part of an item is meant to be
// painted, as a PNG whose alpha marks the paintable area (white colour).
#pragma once

#include "engine/data/image_codec.h"

namespace contentgen {

// A band across the texture: alpha is `opacity` for rows whose texture
// coordinate v lies within [from, to], fading to 0 over `edge` beyond each
// side. An opacity of 0 gives a mask with nothing paintable.
engine::ImageData MakeBandMask(int size, float from, float to, float edge, float opacity);

}  // namespace contentgen
