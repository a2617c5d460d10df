// TranslationToRotation: drives an object's rotation from another object's
// local position through curves, one per input axis and output axis pair.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

class TranslationToRotation : public engine::Behaviour {
  ENGINE_COMPONENT(TranslationToRotation)

 public:
  // The values serve as vector indices in GetAxisValue and SetAxisValue, so they must stay 0, 1
  // and 2.
  enum class Axis { X = 0, Y = 1, Z = 2 };
  ENGINE_NESTED_ENUM(Axis, X, Y, Z)

  struct ControlCurve {
    ENGINE_FIELDS(ControlCurve, FIELD(inputTranslation), FIELD(outputRotation), FIELD(curve))
   public:
    Axis inputTranslation = Axis::X;
    Axis outputRotation = Axis::X;
    // From the input's local coordinate to an angle in degrees.
    engine::AnimationCurve curve;
  };

  ENGINE_FIELDS(TranslationToRotation, FIELD(input), FIELD(output), FIELD(curves))

 public:
  engine::Ref<engine::Transform> input;
  engine::Ref<engine::Transform> output;
  // Curves with the same output axis add up: 10 and 5 degrees on Y turn it by 15. With an empty
  // list the output keeps its rotation.
  std::vector<ControlCurve> curves;

  static float GetAxisValue(const engine::Vector3& value, Axis axis) { return value[static_cast<int>(axis)]; }
  static void SetAxisValue(engine::Vector3& value, Axis axis, float axisValue) {
    value[static_cast<int>(axis)] = axisValue;
  }

  void LateUpdate() override;
};
