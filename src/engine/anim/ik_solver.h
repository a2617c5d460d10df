// IKSolver: the base of the inverse-kinematics components, which bend bones
// after the animation of the frame; the placing step switches them off when
// a model is done. LookAtIK turns one bone so that its forward axis points
// at a target, by a weight and within a largest angle.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

namespace engine {

class IKSolver : public Behaviour {
 public:
  const char* TypeName() const override { return "IKSolver"; }
  float weight() const { return weight_; }
  void set_weight(float w);
  // Solves once now (also while disabled).
  virtual void Solve() = 0;
  void LateUpdate() override { Solve(); }

 protected:
  IKSolver() = default;
  IKSolver(const IKSolver& other) = default;
  float weight_ = 1.0f;
};

class LookAtIK : public IKSolver {
  ENGINE_COMPONENT(LookAtIK)
  ENGINE_FIELDS(LookAtIK, FIELD(bone), FIELD(target), FIELD_AS("weight", weight_), FIELD(axis), FIELD(maxAngle))

 public:
  Ref<Transform> bone;    // the bone turned; this object's transform when empty
  Ref<Transform> target;  // nothing happens without one
  Vector3 axis{0.0f, 0.0f, 1.0f};  // the bone's local axis that should point at the target
  float maxAngle = 75.0f;          // degrees the bone may turn away from its animated pose

  void Solve() override;
};

}  // namespace engine
