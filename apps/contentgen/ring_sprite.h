// A ring picture with soft edges and a transparent outside and middle: the
// sculpt zone markers and the molding step's loading ring.
#pragma once

#include <glm/glm.hpp>

#include "engine/data/image_codec.h"

namespace contentgen {

// `inner` and `outer` are fractions of the half size; white RGB (tinted by
// the renderer), alpha 1 on the ring.
engine::ImageData MakeRingSprite(int size, float inner, float outer);

}  // namespace contentgen
