// CameraBlender: the camera moves of the game, as static operations on
// CameraSettings poses: capture a camera's pose, apply a pose, interpolate
// two poses (angles the short way round) and tween a camera between poses.
#pragma once

#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/core/math/vector.h"
#include "engine/core/object.h"
#include "game/camera_pose.h"

namespace engine {
class Camera;
}

class CameraBlender {
 public:
  // The scratch pose that the camera form of LerpSettings fills and applies.
  static CameraSettings temp;

  // A new pose with the camera's world position, world Euler angles, field
  // of view and clip planes (zeros for a missing camera).
  static CameraSettings CaptureSettings(const engine::Camera* cam);
  // Fills `results` the same way; nothing when either is missing.
  static void CaptureSettings(const engine::Camera* cam, CameraSettings* results);
  // Position and rotation in local space when `local`, else in world space;
  // then field of view and both planes, each only when above 0.
  static void ApplySettings(const CameraSettings& settings, engine::Camera* cam, bool local);
  // Each angle interpolated on its own along the shorter way round (degrees).
  // `t` is not clamped.
  static engine::Vector3 LerpAngles(const engine::Vector3& a, const engine::Vector3& b, float t);
  // results = a..b at t: position, field of view and planes linearly, the
  // rotation by LerpAngles. `t` is not clamped.
  static void LerpSettings(const CameraSettings& a, const CameraSettings& b, CameraSettings& results, float t);
  // Interpolates into `temp` and applies it to `cam` in world space.
  static void LerpSettings(const CameraSettings& a, const CameraSettings& b, engine::Camera* cam, float t);
  // A float tween from 0 to 1 over `duration` with `ease`, `delay` and
  // `target`; each update lerps `cam` from a to b with the tweened value.
  // The poses are copied when the tween is made; a camera destroyed on the
  // way is left alone. The caller may kill or chain the tween.
  static engine::Tween TweenSettings(engine::Camera* cam, const CameraSettings& a, const CameraSettings& b,
                                     float duration, float delay, engine::Ease ease,
                                     const engine::Object* target);
};
