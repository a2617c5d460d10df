// ICanvasRaycastFilter: a component that can refuse pointer hits on the
// graphics at or below its object (canvas groups that don't block, masks
// outside their area, images with transparent pixels under the point).
#pragma once

#include "engine/core/math/vector.h"

namespace engine {

class Camera;

class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const = 0;
};

}  // namespace engine
