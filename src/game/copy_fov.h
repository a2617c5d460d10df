// CopyFov: makes one camera follow another's field of view.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

class CopyFov : public engine::Behaviour {
  ENGINE_COMPONENT(CopyFov)
  ENGINE_FIELDS(CopyFov, FIELD(source), FIELD(destination))

 public:
  engine::Ref<engine::Camera> source;
  engine::Ref<engine::Camera> destination;

  void LateUpdate() override;
};
