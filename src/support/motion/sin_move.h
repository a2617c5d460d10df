// SinMove: an idle movement along a flattened sine per axis, written after
// all updates of every frame, around the position the object had when it was
// first enabled (or on top of its current position). The position is the
// local one, or the anchored one for a UI element.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class SinMove : public engine::Behaviour {
  ENGINE_COMPONENT(SinMove)
  ENGINE_FIELDS(SinMove, FIELD(amount), FIELD(speed), FIELD(offset), FIELD(factorOffset), FIELD(valueOffset),
                FIELD(timeOffset), FIELD(randomStartTime), FIELD(flatness), FIELD(rotateMove),
                FIELD(addToCurrentPosition))

 public:
  engine::Vector3 amount{0.0f};        // amplitude per axis
  engine::Vector3 speed{0.0f};         // radians per second per axis
  engine::Vector3 offset{0.0f};        // phase per axis, radians
  engine::Vector3 factorOffset{0.0f};  // added to the wave before the amplitude
  engine::Vector3 valueOffset{0.0f};   // added to the result
  float timeOffset = 0.0f;
  bool randomStartTime = false;
  int flatness = 2;
  bool rotateMove = false;
  bool addToCurrentPosition = false;

  static float globalTimeScale;
  static float globalTimeOffset;

  // sin x when `flatness` is 0, else sin x * sqrt((b^2 + 1) / (b^2 sin^2 x + 1))
  // with b = flatness: within [-1, 1], nearer a square wave as b grows.
  static float FlatSin(float x, int flatness);

  void Evaluate();
  void OnEnable() override;
  void LateUpdate() override;

  engine::Vector3 startPos{0.0f};
  bool firstEnable = true;

 private:
  engine::Vector3 ReadPosition() const;
  void WritePosition(const engine::Vector3& position);
};
