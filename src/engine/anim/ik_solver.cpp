/*
 * Solve turns the bone from its current pose by the shortest rotation to the target, first cut to
 * maxAngle and then scaled by the weight.
 */
#include "engine/anim/ik_solver.h"

#include <algorithm>

#include "engine/core/math/quaternion.h"

namespace engine {

void IKSolver::set_weight(float w) { weight_ = std::clamp(w, 0.0f, 1.0f); }

void LookAtIK::Solve() {
  Transform* b = bone ? bone.get() : transform();
  Transform* t = target.get();
  if (!b || !t || weight_ <= 0.0f) return;
  const Vector3 toTarget = Vec3::Normalized(t->position() - b->position());
  if (Vec3::SqrMagnitude(toTarget) < 1e-8f) return;
  const Quaternion current = b->rotation();
  const Vector3 aim = current * Vec3::Normalized(axis);
  Quaternion turn = Quat::FromToRotation(aim, toTarget);
  const float angle = Quat::Angle(Quat::Identity(), turn);
  const float limit = std::max(maxAngle, 0.0f);
  // Slerping from identity by limit / angle keeps the turn's axis: 100 degrees with a limit of 75
  // uses 0.75 of it.
  if (angle > limit && angle > 0.0f) turn = Quat::Slerp(Quat::Identity(), turn, limit / angle);
  turn = Quat::Slerp(Quat::Identity(), turn, std::clamp(weight_, 0.0f, 1.0f));
  b->set_rotation(turn * current);
}

}  // namespace engine
