// DragRotate: lets the player spin a placed decoration by dragging a finger
// that starts near it. Its static events hold the other drag controllers and
// drive sound and haptics.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

class DragRotate : public engine::Behaviour {
  ENGINE_COMPONENT(DragRotate)
  ENGINE_FIELDS(DragRotate, FIELD(cam), FIELD(sensitivity), FIELD(maxDistance))

 public:
  // The main camera is taken at each physics step while none is set.
  engine::Ref<engine::Camera> cam;
  // Degrees per screen width of finger movement.
  float sensitivity = 360.0f;
  // Largest distance, in screen widths, between the finger and the object's
  // screen point at which a drag can start.
  float maxDistance = 0.09f;

  static inline engine::Event<> OnStartDrag;
  // The length of the step's finger movement, in screen widths.
  static inline engine::Event<float> OnDrag;
  static inline engine::Event<> OnEndDrag;

  // Records the current local rotation as the one drags turn from.
  void Init();
  bool isInitialized() const { return initialized; }

  void FixedUpdate() override;
  void OnDisable() override;

 private:
  // Identity until Init: a drag before it turns from no rotation.
  engine::Quaternion startRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool dragging = false;
  engine::Vector2 lastDragPosition{0.0f};
  // Accumulated Euler angles; never reset.
  engine::Vector3 rotation{0.0f};
  bool initialized = false;
};
