// All of the engine's maths in one include: vectors, quaternions, matrices,
// scalar helpers, colours, rects, bounds, rays, planes, curves and gradients.
#pragma once

#include "engine/core/math/animation_curve.h"
#include "engine/core/math/bounds.h"
#include "engine/core/math/color.h"
#include "engine/core/math/gradient.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/matrix.h"
#include "engine/core/math/plane.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/ray.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector.h"
