// DragOnScreen: keeps a brush object under the finger on a plane a fixed
// distance ahead of the camera, tilts it with the finger's recent velocity
// and glides it back to its resting pose on reset. The free paint brush and
// the model's rotate controller read its drag.
#pragma once

#include <optional>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "support/helpers/circular_buffer.h"

class DragOnScreen : public engine::Behaviour {
  ENGINE_COMPONENT(DragOnScreen)
  ENGINE_FIELDS(DragOnScreen, FIELD(cam), FIELD(dragOnUI), FIELD(teleportUnderFinger), FIELD(brush), FIELD(brushOffset),
                FIELD(brushDistToCam), FIELD(dragCenter), FIELD(resetPositionSpeed), FIELD(rotateOnDrag),
                FIELD(brushDraggingRotation), FIELD(relativeDrag), FIELD(clamp), FIELD(clampMin), FIELD(clampMax),
                FIELD(brushRotationLerp), FIELD(brushRotationCircularBuffer), FIELD(velocityToRotation),
                FIELD(maxBrushVelocityRotation))

 public:
  engine::Ref<engine::Camera> cam;
  bool dragOnUI = true;
  bool teleportUnderFinger = false;
  engine::Ref<engine::GameObject> brush;
  engine::Vector3 brushOffset{0.0f};
  float brushDistToCam = 1.0f;
  engine::Vector2 dragCenter{0.5f, 0.5f};
  float resetPositionSpeed = 2.0f;
  bool rotateOnDrag = true;
  engine::Vector3 brushDraggingRotation{0.0f};
  bool relativeDrag = false;
  bool clamp = false;
  engine::Vector2 clampMin{0.0f, 0.0f};
  engine::Vector2 clampMax{1.0f, 1.0f};
  float brushRotationLerp = 0.1f;
  int brushRotationCircularBuffer = 16;
  float velocityToRotation = 10.0f;
  engine::Vector2 maxBrushVelocityRotation{35.0f, 35.0f};

  bool validDrag = false;
  engine::Vector2 lastDragPosition{0.0f};
  engine::Vector3 startDragScreenOffset{0.0f};
  engine::Vector3 lastPosition{0.0f};
  engine::Vector3 defaultBrushPosition{0.0f};
  engine::Quaternion defaultBrushRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<Nivo::Containers::CircularBuffer<engine::Vector2>> brushInstantVelocity;

  engine::Event<> OnStartDrag;
  // The brush's screen position, pixels.
  engine::Event<engine::Vector2> OnDrag;
  // The pointer position, pixels.
  engine::Event<engine::Vector2> OnEndDrag;
  static engine::Event<DragOnScreen*> OnForcedDrag;

  bool isDragging() const;
  engine::Vector2 GetDragPosition();
  void Reset(bool blendPosition);
  void ForceValidateDrag();
  void PaintUnderMouse();
  engine::Vector3 ScreenClamp(const engine::Vector3& worldPosition) const;
  static engine::Vector2 ClampAngles(const engine::Vector2& angles, const engine::Vector2& max);

  void Awake() override;
  void FixedUpdate() override;

 private:
  // Where the camera ray through a screen point meets the drag plane.
  bool OnDragPlane(const engine::Vector3& screenPoint, engine::Vector3& out) const;
  void RotateBrush();
};
