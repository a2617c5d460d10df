// CanvasMainCamera: keeps a UI canvas drawn by the current main camera, and
// falls back to an overlay canvas while there is none.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"

class CanvasMainCamera : public engine::Behaviour {
  ENGINE_COMPONENT(CanvasMainCamera)
  ENGINE_FIELDS(CanvasMainCamera, FIELD(planeDistance))

 public:
  // Distance of the canvas plane; -1: the camera's near plane + 0.01.
  float planeDistance = -1.0f;

  void Awake() override;
  void LateUpdate() override;
  engine::Canvas* GetCanvas() const { return canvas.get(); }

 private:
  engine::Ref<engine::Canvas> canvas;
};
