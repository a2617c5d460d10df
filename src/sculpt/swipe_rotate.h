// SwipeRotate: tilts an object within a small range of angles by swiping.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class SwipeRotate : public engine::Behaviour {
  ENGINE_COMPONENT(SwipeRotate)
  ENGINE_FIELDS(SwipeRotate, FIELD(minRotationX), FIELD(maxRotationX), FIELD(minRotationY), FIELD(maxRotationY),
                FIELD(sensitivity), FIELD(minPixelsForDrag))

 public:
  float minRotationX = -21.0f;
  float maxRotationX = 21.0f;
  float minRotationY = -21.0f;
  float maxRotationY = 21.0f;
  // Degrees per screen width.
  float sensitivity = 42.0f;
  // Pixels from the start of the touch before an axis moves.
  float minPixelsForDrag = 5.0f;

  bool hasDragged() const { return dragged; }
  void ApplyRotation();

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  engine::Vector2 lastMousePos{-1.0f, -1.0f};
  engine::Vector2 startDragMousePos{-1.0f, -1.0f};
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  bool dragged = false;
  engine::Quaternion defaultRotation{1.0f, 0.0f, 0.0f, 0.0f};
};
