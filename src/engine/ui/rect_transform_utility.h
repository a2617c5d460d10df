// RectTransformUtility: conversions between screen points and points on a
// rect transform's plane, through the camera that sees its canvas (null for
// overlay canvases, where world units are pixels).
#pragma once

#include "engine/core/math/ray.h"
#include "engine/core/math/vector.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
 public:
  // The ray through a screen point: from the camera, or (no camera) straight
  // along +z from z = -100.
  static Ray ScreenPointToRay(Camera* camera, const Vector2& screenPoint);
  // The screen pixel of a world point (no camera: its x and y).
  static Vector2 WorldToScreenPoint(Camera* camera, const Vector3& worldPoint);
  // Where the ray through the screen point meets the rectangle's plane;
  // false when it runs parallel to it or the rect is missing.
  static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* camera,
                                                 Vector3& worldPoint);
  static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* camera,
                                                 Vector2& localPoint);
  // Padding: left, bottom, right, top, shrinking the rectangle.
  static bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2& screenPoint, Camera* camera = nullptr,
                                           const Vector4& padding = Vector4(0.0f));
};

}  // namespace engine
