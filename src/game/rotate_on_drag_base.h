// RotateOnDragBase: what the level flow drives of the model's rotate-on-drag
// controller (the touch controller that turns the model while a step is
// played): the settings record each step hands it by reference, the hand-over
// of a step's drag source when the step starts, and its resets.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class RotateOnDragBase : public engine::Behaviour {
 public:
  struct Settings {
    ENGINE_FIELDS(Settings, FIELD(rotationAmount), FIELD(rotationOffset), FIELD(rotationSlerp), FIELD(dragCenter),
                  FIELD(defaultPosition), FIELD(swapYAndZAngles), FIELD(useRelativeDragWhenEmpty))
   public:
    // Degrees per unit of drag position, for the first and second angle.
    engine::Vector2 rotationAmount{-100.0f, -100.0f};
    // Degrees added to the two angles for absolute drag positions.
    engine::Vector2 rotationOffset{0.0f, 0.0f};
    // Share of the way to the target rotation per physics step.
    float rotationSlerp = 0.1f;
    // Screen point (fractions of width and height) absolute positions are measured from.
    engine::Vector2 dragCenter{0.5f, 0.5f};
    engine::Vector2 defaultPosition{0.0f, 0.0f};
    // The second angle turns about the forward axis instead of the up axis.
    bool swapYAndZAngles = false;
    // Without a source, measure the pointer from the drag start, not from dragCenter.
    bool useRelativeDragWhenEmpty = true;
  };

  const char* TypeName() const override { return "RotateOnDragBase"; }

  // Uses `record`, which lives on `owner`, by reference; null: its own settings.
  virtual void SetSettings(Settings* record, const engine::Object* owner) = 0;
  virtual Settings* sharedSettings() const = 0;
  virtual engine::Object* sharedSettingsOwner() const = 0;
  // A step starts with the controller on: it takes the step's settings by
  // reference and the drag source under the step, and turns from `rotation`.
  virtual void BeginStep(engine::Component* step, Settings& settings, const engine::Quaternion& rotation) = 0;
  virtual void Reset(bool snap) = 0;
  virtual void InvalidateDrag() = 0;
  // Takes the tool's drag position as the target at once.
  virtual void SnapDragTargetRotation() = 0;

 protected:
  RotateOnDragBase() = default;
  RotateOnDragBase(const RotateOnDragBase& other) = default;
};
