/*
 * Holds one occupant and eases it onto the receiver. Snap records the object and its scale,
 * AnimateTowardsSnap stores the starting pose and time, and LateUpdate blends from these until the
 * end, then raises OnEndBlending. The target is worked out afresh each frame, so a receiver that
 * moves during the blend is still met.
 */
#include "steps/snap_receiver.h"

#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "sculpt/drag_rotate.h"

using engine::Vector3;

bool SnapReceiver::canAccept(const engine::GameObject* go, bool ignoreTaken) const {
  if (!go) return false;
  if (isTaken() && !ignoreTaken) return false;
  return snapTag.empty() || go->tag() == snapTag;
}

void SnapReceiver::Snap(engine::GameObject* go, bool parent) {
  // A refused object is ignored without a signal; GetTakenBy tells a caller whether it was taken.
  if (isTaken() || !canAccept(go, false)) return;
  takenBy = go;
  // Read before the parenting, so that the base is the scale the object arrived with.
  occupantBaseScale = go->transform()->localScale();
  if (parent) go->transform()->SetParent(transform(), true);
  AnimateTowardsSnap();
  OnSnapped.Raise();
}

void SnapReceiver::Release() {
  takenBy = nullptr;
  // A running blend stops where it is. The object keeps its current parent, pose and scale.
  blending = false;
}

void SnapReceiver::AnimateTowardsSnap() {
  if (!takenBy) return;
  engine::Transform* t = takenBy->transform();
  startTakenByPosition = t->position();
  startTakenByRotation = t->rotation();
  if (applyScaleOffset) startTakenByScale = t->localScale();
  snapTime = engine::Time::time();
  blending = true;
}

Vector3 SnapReceiver::GetTargetPosition() const { return transform()->position() + positionOffset; }

engine::Quaternion SnapReceiver::GetTargetRotation() const {
  return engine::Quat::Euler(rotationOffset) * transform()->rotation();
}

Vector3 SnapReceiver::GetTargetLocalScale(const Vector3& startScale) const { return startScale * scaleOffset; }

std::vector<SnapReceiver*> SnapReceiver::FindSnapReceivers(const engine::GameObject* root, const std::string& tag,
                                                           bool* found) {
  if (found) *found = false;
  std::vector<SnapReceiver*> result;
  if (tag.empty() || !root) return result;
  if (found) *found = true;
  result.reserve(16);
  for (SnapReceiver* r : root->GetComponentsInChildren<SnapReceiver>(true))
    if (r->snapTag == tag) result.push_back(r);
  return result;
}

void SnapReceiver::LateUpdate() {
  if (!takenBy || !blending) return;
  const float t =
      snapDuration <= 0.0f ? 1.0f : engine::Mathf::Clamp01((engine::Time::time() - snapTime) / snapDuration);
  // Eases out: halfway through the time, t = 0.5 gives a = 0.75.
  const float a = 1.0f - (1.0f - t) * (1.0f - t);
  engine::Transform* occupant = takenBy->transform();
  occupant->set_position(engine::Vec3::Lerp(startTakenByPosition, GetTargetPosition(), a));
  occupant->set_rotation(engine::Quat::Slerp(startTakenByRotation, GetTargetRotation(), a));
  if (applyScaleOffset)
    occupant->set_localScale(engine::Vec3::Lerp(startTakenByScale, GetTargetLocalScale(occupantBaseScale), a));
  if (a < 1.0f) return;
  // Cleared before the event, so a listener that starts a new blend does not have it cancelled
  // here.
  blending = false;
  for (DragRotate* spin : takenBy->GetComponentsInChildren<DragRotate>(false))
    if (!spin->isInitialized()) spin->Init();
  OnEndBlending.Raise(this);
}
