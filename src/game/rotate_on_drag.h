// RotateOnDrag: turns the item in front of the camera from a drag position.
// Only what the step sequencer drives is here so far (the drag sources, the
// settings handed over by reference, the start rotation and the drag
// validity); the touch controllers add the per-step rotation.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "game/drag_on_screen.h"
#include "game/spherical_drag.h"

class RotateOnDrag : public engine::Behaviour {
  ENGINE_COMPONENT(RotateOnDrag)

 public:
  struct Settings {
    ENGINE_FIELDS(Settings, FIELD(rotationAmount), FIELD(rotationOffset), FIELD(rotationSlerp), FIELD(dragCenter),
                  FIELD(defaultPosition), FIELD(swapYAndZAngles), FIELD(useRelativeDragWhenEmpty))
   public:
    engine::Vector2 rotationAmount{-100.0f, -100.0f};
    engine::Vector2 rotationOffset{0.0f, 0.0f};
    float rotationSlerp = 0.1f;
    engine::Vector2 dragCenter{0.5f, 0.5f};
    engine::Vector2 defaultPosition{0.0f, 0.0f};
    bool swapYAndZAngles = false;
    bool useRelativeDragWhenEmpty = true;
  };

  ENGINE_FIELDS(RotateOnDrag, FIELD(drag), FIELD(dragOnScreen), FIELD(canRotateEmpty), FIELD(settings),
                FIELD(reverse), FIELD(reverseRelativeDrag))

 public:
  engine::Ref<SphericalDrag> drag;
  engine::Ref<DragOnScreen> dragOnScreen;
  bool canRotateEmpty = true;
  // The settings set in the scene; used until someone hands over others.
  Settings settings;
  bool reverse = false;
  bool reverseRelativeDrag = true;

  // The settings in use: the record handed over with SetSettings while its
  // owner lives (writes land in that shared record), else this component's own.
  Settings& currentSettings() {
    if (sharedSettings_ && sharedOwner_) return *sharedSettings_;
    return settings;
  }
  // Uses `shared`, a record that lives on `owner` (a step), by reference.
  void SetSettings(Settings* shared, const engine::Object* owner) {
    sharedSettings_ = shared;
    sharedOwner_ = const_cast<engine::Object*>(owner);
  }

  void InitWithCurrentRotation();
  void InitWith(const engine::Quaternion& rotation) {
    startLocalRotation = rotation;
    targetRotation = rotation;
  }
  engine::Quaternion GetStartLocalRotation() const { return startLocalRotation; }
  void InvalidateDrag() { validDrag = false; }
  void ValidateDrag() { validDrag = true; }
  bool isDragValid() const { return validDrag; }

  void Awake() override { InitWithCurrentRotation(); }

 private:
  engine::Quaternion startLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Quaternion targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool validDrag = false;
  Settings* sharedSettings_ = nullptr;
  engine::Ref<engine::Object> sharedOwner_;
};
