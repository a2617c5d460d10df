// AutoZoomCamera: the field of view at which a camera frames a model whole
// (the polaroid camera frames the finished item with it). It sits beside
// MeshHelper, whose exact bounds it uses.
#pragma once

#include "engine/core/layer_mask.h"
#include "engine/core/math/bounds.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class AutoZoomCamera {
 public:
  static inline float minFov = 15.0f;
  static inline float maxFov = 60.0f;

  // Degrees, clamped to [minFov, maxFov]. The bounds are those of the active
  // renderers under `root`: merged renderer bounds with `fastBounds`, else
  // the exact vertex bounds. Without a camera or a root: 0 and empty bounds;
  // without renderers: the camera's own field of view. A model behind the
  // camera, or level with it, is framed as if it were 1 unit away.
  static float GetFov(engine::Camera* cam, engine::Transform* root, bool fastBounds, bool bakedSkinnedMeshes,
                      engine::Bounds& bounds, engine::LayerMask layers);
};
