// SphericalDrag: turns a one-finger drag into a drag position in [-1, 1]^2
// and poses a tool (`go`) on an orbit around `center` from it. The sculpt and
// paint brushes move their tool tips with it and work in its OnDragged
// event; the model's rotate-on-drag controller reads the same position.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "sculpt/shared_settings.h"

class SphericalDrag : public engine::Behaviour {
  ENGINE_COMPONENT(SphericalDrag)

 public:
  struct Settings {
    ENGINE_FIELDS(Settings, FIELD(distance), FIELD(translationAmount), FIELD(anglesOffset), FIELD(dragSensitivity),
                  FIELD(anglesMovement), FIELD(rotationOffset), FIELD(baseRotationAxis), FIELD(positionLerp),
                  FIELD(rotationSlerp))
   public:
    // World distance of the tool from the centre along the rotated axis.
    float distance = 1.0f;
    // Sideways shift per unit of drag position, along the centre's right and up.
    float translationAmount = 0.1f;
    // Degrees added to the two angles.
    engine::Vector2 anglesOffset{0.0f, 0.0f};
    // Drag position change for a finger movement of one screen width.
    float dragSensitivity = 5.0f;
    // Degrees per unit of drag position, for the two angles.
    engine::Vector2 anglesMovement{100.0f, 100.0f};
    // Extra rotation of the tool, Euler degrees.
    engine::Vector3 rotationOffset{0.0f, 0.0f, 0.0f};
    // The axis, in the rotated frame, along which the tool sits.
    engine::Vector3 baseRotationAxis{0.0f, 0.0f, 1.0f};
    // Shares of the way to the target pose per step (1: at once).
    float positionLerp = 1.0f;
    float rotationSlerp = 1.0f;
  };

  ENGINE_FIELDS(SphericalDrag, FIELD(center), FIELD(go), FIELD(settings))

 public:
  engine::Ref<engine::Transform> center;
  engine::Ref<engine::GameObject> go;
  // The settings set in the scene; in use until another record is handed over.
  Settings settings;

  // Raised after every drag step.
  engine::Event<> OnDragged;

  bool validDrag = false;
  // Pointer position of the last drag step, pixels.
  engine::Vector2 lastDragPosition{0.0f};
  // The drag position, each component within [-1, 1].
  engine::Vector2 position{0.0f};
  // The drag position before the last drag step.
  engine::Vector2 lastPosition{0.0f};

  // The settings in use (a record handed over by reference, or `settings`).
  Settings& currentSettings() { return shared_.Get(settings); }
  // Uses `record`, which lives on `owner`, by reference; null: `settings`.
  void SetSettings(Settings* record, const engine::Object* owner) { shared_.Set(record, owner); }
  // The record in use and its owner, to hand back later with SetSettings.
  Settings* sharedSettings() const { return shared_.record(); }
  engine::Object* sharedSettingsOwner() const { return shared_.owner(); }

  void Init() { ComputePositionFromTransform(0.025f); }
  void Reset() { ComputePositionFromTransform(0.025f); }
  // Finds the drag position whose pose matches the tool's up axis best, on a
  // grid of `searchIncrement`, then poses the tool.
  void ComputePositionFromTransform(float searchIncrement);
  // A drag that began elsewhere (on the UI) continues from here without a jump.
  void ValidateDrag();
  void InvalidateDrag() { validDrag = false; }
  void Drag();
  void RotateAndMoveGo();

  // R(forward, z) * R(up, y) * R(right, x).
  static engine::Quaternion EulerZYXToQuaternion(const engine::Vector3& angles);
  engine::Quaternion ComputeBaseRotation(const engine::Vector2& positionToUse);
  // The drag position's change per second (only its length is used).
  engine::Vector2 GetInstantVelocity() const;
  engine::Vector2 GetDragPosition() const { return position; }

  void OnEnable() override { position = engine::Vector2(0.0f); }
  void Update() override;

 private:
  SharedSettings<Settings> shared_;
};
