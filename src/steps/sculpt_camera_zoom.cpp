/*
 * Tweens the field of view of the camera on its own object in answer to the brush's shared zone
 * events. An activated zone leads to sculptingFov; a null or finished zone leads back to the value
 * read in Awake. The subscriptions last from Awake to OnDestroy, so Zoom itself ignores events
 * while the component is inactive.
 */
#include "steps/sculpt_camera_zoom.h"

#include "engine/anim/tween_render.h"
#include "engine/anim/tweens.h"

namespace Game {

void SculptCameraZoom::Awake() {
  cam = GetComponent<engine::Camera>();
  if (cam) defaultFov = cam->fieldOfView();
  SculptableBrush::OnZoneActivated.Remove(this, &SculptCameraZoom::OnZoneActivated);
  SculptableBrush::OnZoneActivated.Add(this, &SculptCameraZoom::OnZoneActivated);
  SculptableBrush::OnZoneFinished.Remove(this, &SculptCameraZoom::OnZoneFinished);
  SculptableBrush::OnZoneFinished.Add(this, &SculptCameraZoom::OnZoneFinished);
}

void SculptCameraZoom::OnDisable() {
  // Finishing the tween keeps the camera from stopping at a field of view halfway.
  if (cam) engine::Tweens::Complete(cam.get());
}

void SculptCameraZoom::OnDestroy() {
  SculptableBrush::OnZoneActivated.Remove(this, &SculptCameraZoom::OnZoneActivated);
  SculptableBrush::OnZoneFinished.Remove(this, &SculptCameraZoom::OnZoneFinished);
}

void SculptCameraZoom::OnZoneActivated(SculptableBrush::SculptZone* zone) { Zoom(zone ? sculptingFov : defaultFov); }

void SculptCameraZoom::OnZoneFinished(SculptableBrush::SculptZone*) { Zoom(defaultFov); }

void SculptCameraZoom::Zoom(float fov) {
  if (!Enabled || !isActiveAndEnabled() || !cam) return;
  engine::Tweens::DOFieldOfView(cam.get(), fov, fovChangeDuration).SetEase(fovChangeEase).SetTarget(cam.get());
}

}  // namespace Game
