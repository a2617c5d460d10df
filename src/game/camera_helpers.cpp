/*
 * Two per-frame camera followers. Both work in LateUpdate, so they see what the frame's Update
 * calls did to the cameras.
 */
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/canvas_main_camera.h"
#include "game/copy_fov.h"

void CanvasMainCamera::Awake() { canvas = gameObject()->GetComponent<engine::Canvas>(); }

void CanvasMainCamera::LateUpdate() {
  if (!canvas) return;
  engine::Camera* current = canvas->worldCamera();
  // An assigned camera that is still active is kept, even when it is not the main one.
  if (current && current->isActiveAndEnabled()) return;
  engine::Camera* main = engine::Camera::main();
  canvas->set_worldCamera(main);
  if (!main) {
    canvas->set_renderMode(engine::RenderMode::ScreenSpaceOverlay);
    return;
  }
  canvas->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
  // With a near plane of 0.3 the default is 0.31, just far enough not to be clipped.
  canvas->set_planeDistance(planeDistance > -1.0f ? planeDistance : main->nearClipPlane() + 0.01f);
}

void CopyFov::LateUpdate() {
  if (source && destination) destination->set_fieldOfView(source->fieldOfView());
}
