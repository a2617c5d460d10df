// Game::SculptCameraZoom: narrows the camera's field of view while a sculpt
// zone is being worked, and widens it again when the zone is let go or done.
#pragma once

#include "engine/anim/ease.h"
#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "sculpt/sculptable_brush.h"

namespace Game {

class SculptCameraZoom : public engine::Behaviour {
  ENGINE_COMPONENT(SculptCameraZoom)
  ENGINE_FIELDS(SculptCameraZoom, FIELD(sculptingFov), FIELD(fovChangeDuration), FIELD(fovChangeEase))

 public:
  // Remote "sculptzoom".
  static inline bool Enabled = false;

  float sculptingFov = 60.0f;
  float fovChangeDuration = 0.2f;
  engine::Ease fovChangeEase = engine::Ease::OutQuad;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnZoneActivated(SculptableBrush::SculptZone* zone);
  void OnZoneFinished(SculptableBrush::SculptZone* zone);

 private:
  void Zoom(float fov);

  float defaultFov = 60.0f;
  engine::Ref<engine::Camera> cam;
};

}  // namespace Game
