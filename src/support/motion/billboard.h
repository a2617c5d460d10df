// Billboard: turns the object to face the camera after all updates of every
// frame (looking along the camera's forward direction, then by a rotation
// offset) and, with NeutralizeScale, keeps its size whatever its parent's
// scale.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

namespace Nivo::Entities {

class Billboard : public engine::Behaviour {
  ENGINE_COMPONENT(Billboard)
  ENGINE_FIELDS(Billboard, FIELD(rotationOffset), FIELD(MinScreenSize), FIELD(NeutralizeScale), FIELD(cam))

 public:
  engine::Vector3 rotationOffset{0.0f};  // Euler degrees
  float MinScreenSize = 0.0f;            // nothing reads it
  bool NeutralizeScale = false;
  // The main camera when unset.
  engine::Ref<engine::Camera> cam;

  engine::Vector3 initialScale{1.0f};
  engine::Quaternion rotationOffsetQuat{1.0f, 0.0f, 0.0f, 0.0f};

  // Faces the camera and, with NeutralizeScale, divides the stored scale by
  // the parent's world scale. An axis on which the parent's scale is 0 keeps
  // its last value (a parent scaled in from 0 would give an infinite scale).
  void Refresh();
  // Component-wise a / b.
  static engine::Vector3 FieldDiv(const engine::Vector3& a, const engine::Vector3& b);

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
};

}  // namespace Nivo::Entities
