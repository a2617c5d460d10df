// RotateOnDrag: turns the model in front of the camera while the player works
// on it. It reads a drag position in [-1, 1]^2 from the tool's spherical
// drag, from the free paint brush's screen drag, or from the pointer itself,
// and eases the model's local rotation toward its start rotation turned by
// angles proportional to that position. Steps, brushes and sculpt zones hand
// it their settings records by reference.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "game/rotate_on_drag_base.h"
#include "sculpt/drag_on_screen.h"
#include "sculpt/shared_settings.h"
#include "sculpt/spherical_drag.h"

class RotateOnDrag : public RotateOnDragBase {
  ENGINE_COMPONENT(RotateOnDrag)

 public:

  ENGINE_FIELDS(RotateOnDrag, FIELD(drag), FIELD(dragOnScreen), FIELD(canRotateEmpty), FIELD(settings),
                FIELD(reverse), FIELD(reverseRelativeDrag))

 public:
  engine::Ref<SphericalDrag> drag;
  engine::Ref<DragOnScreen> dragOnScreen;
  // With neither source, the pointer itself turns the model.
  bool canRotateEmpty = true;
  // The settings set in the scene; in use until another record is handed over.
  Settings settings;
  // Negate every drag position.
  bool reverse = false;
  // Negate drag positions taken relative to the drag start.
  bool reverseRelativeDrag = true;

  // The settings in use (a record handed over by reference, or `settings`).
  Settings& currentSettings() { return shared_.Get(settings); }
  // Uses `record`, which lives on `owner`, by reference; null: `settings`.
  void SetSettings(Settings* record, const engine::Object* owner) override { shared_.Set(record, owner); }
  Settings* sharedSettings() const override { return shared_.record(); }
  engine::Object* sharedSettingsOwner() const override { return shared_.owner(); }
  void BeginStep(engine::Component* step, Settings& record, const engine::Quaternion& rotation) override;

  void InitWithCurrentRotation();
  void InitWith(const engine::Quaternion& rotation) {
    startLocalRotation = rotation;
    targetRotation = rotation;
  }
  engine::Quaternion GetStartLocalRotation() const { return startLocalRotation; }
  engine::Quaternion GetTargetRotation() const { return targetRotation; }
  void Reset(bool snap) override;
  // A drag that began on the UI and continues onto the model.
  void ValidateDrag();
  void InvalidateDrag() override { validDrag = false; }
  bool isDragValid() const { return validDrag; }
  // Takes the spherical drag's position as the target at once.
  void SnapDragTargetRotation() override;
  void ComputeTargetRotation(engine::Vector2 dragPosition, engine::Vector2 offset, bool alwaysReverse);
  engine::Vector2 GetDefaultDragAbsolutePosition() const;
  engine::Vector2 GetDefaultDragRelativePosition() const;
  static engine::Vector3 SwapYZ(const engine::Vector2& v) { return engine::Vector3(v.x, 0.0f, v.y); }
  void OnForcedDragOnScreen(DragOnScreen* d);
  // A decoration spin holds the model where it is.
  void OnStartDragRotate();
  void OnEndDragRotate() { canRotate = true; }

  void Awake() override { InitWithCurrentRotation(); }
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  engine::Vector2 startDragPosition{0.0f};
  engine::Quaternion startLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Quaternion targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool canRotate = true;
  bool validDrag = false;
  SharedSettings<Settings> shared_;
};
