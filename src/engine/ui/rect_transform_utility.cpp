/*
 * Turns a screen point into a ray, the ray into a point on a rectangle's plane, and that into
 * local coordinates for the containment test. Each step builds on the one before, and a failure is
 * passed up as false with the output left at zero when no point was found.
 */
#include "engine/ui/rect_transform_utility.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, const Vector2& screenPoint) {
  if (camera) return camera->ScreenPointToRay(Vector3(screenPoint, 0.0f));
  Ray r;
  r.origin = Vector3(screenPoint.x, screenPoint.y, -100.0f);
  r.direction = Vector3(0.0f, 0.0f, 1.0f);
  return r;
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* camera, const Vector3& worldPoint) {
  if (!camera) return Vector2(worldPoint.x, worldPoint.y);
  Vector3 s = camera->WorldToScreenPoint(worldPoint);
  return Vector2(s.x, s.y);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector3& worldPoint) {
  worldPoint = Vector3(0.0f);
  if (!rect) return false;
  Ray ray = ScreenPointToRay(camera, screenPoint);
  Vector3 normal = rect->rotation() * Vector3(0.0f, 0.0f, -1.0f);
  Vector3 origin = rect->position();
  float denom = glm::dot(normal, ray.direction);
  if (std::fabs(denom) < 1e-8f) return false;
  // The normal's sign cancels out, so both faces count. t may be negative, which is why the
  // starting depth of the ray used without a camera does not limit what it meets.
  float t = glm::dot(origin - ray.origin, normal) / denom;
  if (!std::isfinite(t)) return false;
  worldPoint = ray.origin + ray.direction * t;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector2& localPoint) {
  localPoint = Vector2(0.0f);
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  Vector3 local = rect->InverseTransformPoint(world);
  localPoint = Vector2(local.x, local.y);
  // Catches a transform whose inverse gives no usable numbers.
  return std::isfinite(localPoint.x) && std::isfinite(localPoint.y);
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, const Vector2& screenPoint,
                                                        Camera* camera, const Vector4& padding) {
  Vector2 local;
  // Also turns away a null rect, so the use of it below needs no check.
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  Rect r = rect->rect();
  // Edges are inclusive. A left side at -50 with a left padding of 10 starts at -40; negative
  // padding widens the area.
  float x0 = r.xMin() + padding.x, y0 = r.yMin() + padding.y;
  float x1 = r.xMax() - padding.z, y1 = r.yMax() - padding.w;
  return local.x >= x0 && local.x <= x1 && local.y >= y0 && local.y <= y1;
}

}  // namespace engine
