// CameraSettings: one camera pose (position, Euler rotation, field of view
// and clip planes), set on components in content and blended between by
// CameraBlender. A field of view or plane of 0 or less means "leave as is".
#pragma once

#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

struct CameraSettings {
  ENGINE_FIELDS(CameraSettings, FIELD(position), FIELD(rotation), FIELD(fov), FIELD(zNear), FIELD(zFar))

 public:
  // World or local, as the caller applies it.
  engine::Vector3 position{0.0f};
  // Euler angles in degrees.
  engine::Vector3 rotation{0.0f};
  // Vertical field of view in degrees; 0 or less is not applied.
  float fov = 0.0f;
  // Near and far clip planes; 0 or less is not applied.
  float zNear = 0.0f;
  float zFar = 0.0f;
};
