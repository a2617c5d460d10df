/*
 * Captures, blends and applies camera poses. A tween drives the camera form of LerpSettings, which
 * fills the shared `temp` pose through the pose form and hands it to ApplySettings at once.
 * ApplySettings in turn leaves the plane order to ApplyPlanes.
 */
#include "game/camera_blend.h"

#include "engine/anim/tweens.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

CameraSettings CameraBlender::temp;

namespace {

// Sets the planes that are above 0, in an order the camera accepts (near
// always below far).
void ApplyPlanes(engine::Camera* cam, float zNear, float zFar) {
  const bool setNear = zNear > 0.0f;
  const bool setFar = zFar > 0.0f;
  // Going from planes 0.3 and 100 to 200 and 1000, near first would put 200 beyond the old far
  // plane of 100, so far moves first. Otherwise near goes first, which also suits moving both
  // planes closer.
  if (setNear && setFar && zNear >= cam->farClipPlane()) {
    cam->set_farClipPlane(zFar);
    cam->set_nearClipPlane(zNear);
    return;
  }
  if (setNear) cam->set_nearClipPlane(zNear);
  if (setFar) cam->set_farClipPlane(zFar);
}

}  // namespace

CameraSettings CameraBlender::CaptureSettings(const engine::Camera* cam) {
  CameraSettings settings;
  CaptureSettings(cam, &settings);
  return settings;
}

void CameraBlender::CaptureSettings(const engine::Camera* cam, CameraSettings* results) {
  if (!cam || !results) return;
  engine::Transform* t = cam->transform();
  results->position = t->position();
  results->rotation = t->eulerAngles();
  results->fov = cam->fieldOfView();
  results->zNear = cam->nearClipPlane();
  results->zFar = cam->farClipPlane();
}

void CameraBlender::ApplySettings(const CameraSettings& settings, engine::Camera* cam, bool local) {
  if (!cam) return;
  engine::Transform* t = cam->transform();
  if (local) {
    t->set_localPosition(settings.position);
    t->set_localEulerAngles(settings.rotation);
  } else {
    t->set_position(settings.position);
    t->set_eulerAngles(settings.rotation);
  }
  if (settings.fov > 0.0f) cam->set_fieldOfView(settings.fov);
  ApplyPlanes(cam, settings.zNear, settings.zFar);
}

engine::Vector3 CameraBlender::LerpAngles(const engine::Vector3& a, const engine::Vector3& b, float t) {
  // From 350 to 10 the difference is 20, so t = 0.5 gives 360 rather than 180. Results are not
  // wrapped back into 0 to 360.
  return engine::Vector3(a.x + engine::Mathf::DeltaAngle(a.x, b.x) * t,
                         a.y + engine::Mathf::DeltaAngle(a.y, b.y) * t,
                         a.z + engine::Mathf::DeltaAngle(a.z, b.z) * t);
}

void CameraBlender::LerpSettings(const CameraSettings& a, const CameraSettings& b, CameraSettings& results,
                                 float t) {
  // Each field is computed from the same field of a and b alone, so `results` may be one of the
  // two inputs.
  results.position = a.position + (b.position - a.position) * t;
  results.rotation = LerpAngles(a.rotation, b.rotation, t);
  results.fov = a.fov + (b.fov - a.fov) * t;
  results.zNear = a.zNear + (b.zNear - a.zNear) * t;
  results.zFar = a.zFar + (b.zFar - a.zFar) * t;
}

void CameraBlender::LerpSettings(const CameraSettings& a, const CameraSettings& b, engine::Camera* cam, float t) {
  // Each call overwrites `temp` and applies it immediately, so blends of several cameras can take
  // turns with it. Don't rely on its contents between calls.
  LerpSettings(a, b, temp, t);
  ApplySettings(temp, cam, false);
}

engine::Tween CameraBlender::TweenSettings(engine::Camera* cam, const CameraSettings& a, const CameraSettings& b,
                                           float duration, float delay, engine::Ease ease,
                                           const engine::Object* target) {
  // Held as a Ref rather than a raw pointer so that each update can tell whether the camera still
  // exists.
  engine::Ref<engine::Camera> camera(cam);
  return engine::Tweens::Float(0.0f, 1.0f, duration,
                               [camera, a, b](float value) {
                                 if (engine::Camera* c = camera.get()) LerpSettings(a, b, c, value);
                               })
      .SetEase(ease)
      .SetDelay(delay)
      .SetTarget(target);
}
