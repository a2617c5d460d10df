/*
 * Derives a camera angle from a model's bounding box and its depth in front of the camera, and
 * only reads the camera, so applying the angle is left to the caller.
 */
#include "sculpt/auto_zoom_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "sculpt/mesh_helper.h"

float AutoZoomCamera::GetFov(engine::Camera* cam, engine::Transform* root, bool fastBounds, bool bakedSkinnedMeshes,
                             engine::Bounds& bounds, engine::LayerMask layers) {
  if (!cam || !root) {
    bounds = engine::Bounds(engine::Vector3(0.0f), engine::Vector3(0.0f));
    return 0.0f;
  }
  std::vector<engine::Renderer*> renderers = root->GetComponentsInChildren<engine::Renderer>(false);
  if (renderers.empty()) {
    bounds = engine::Bounds(root->position(), engine::Vector3(0.0f));
    return cam->fieldOfView();
  }
  if (fastBounds) {
    bounds = renderers.front()->bounds();
    for (std::size_t i = 1; i < renderers.size(); ++i) bounds.Encapsulate(renderers[i]->bounds());
  } else {
    bounds = MeshHelper::GetBoundsSLOW(std::span<engine::Renderer* const>(renderers), bakedSkinnedMeshes, layers);
  }
  const engine::Transform* camTransform = cam->transform();
  // The projection on the view axis gives depth, so a model off to the side is not treated as
  // farther away.
  float d = engine::Vec3::Dot(camTransform->forward(), bounds.center - camTransform->position());
  // Level with the camera would divide by zero; behind it reads as 1 unit.
  if (d <= 0.0f) d = 1.0f;
  const engine::Vector3 size = bounds.size();
  const float s = std::max({size.x, size.y, size.z});
  // Half the side over the depth is the tangent of the half angle, and 57.29578 converts radians
  // to degrees. A side of 1 at depth 2 gives about 28 degrees; a side of 4 gives 90, cut to
  // maxFov.
  const float fov = 2.0f * std::atan((s * 0.5f) / d) * 57.29578f;
  return std::clamp(fov, minFov, maxFov);
}
