// SnapReceiver: a tagged point on the model that holds at most one placed
// object (a decoration, an eye, a sculpted part). An object that snaps on is
// blended over a short time from where it was to the receiver's pose with the
// receiver's offsets, and then kept. Sculpt zones and the steps find
// receivers by tag.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "sculpt/zone_anchor.h"

class SnapReceiver : public ZoneAnchor {
  ENGINE_COMPONENT(SnapReceiver)
  ENGINE_FIELDS(SnapReceiver, FIELD(snapRadius), FIELD(positionOffset), FIELD(rotationOffset), FIELD(scaleOffset),
                FIELD(applyScaleOffset), FIELD(snapTag), FIELD(snapDuration))

 public:
  // Reach for a dragged object, as a fraction of the screen width.
  float snapRadius = 0.25f;
  // Added to the receiver's world position, in world axes.
  engine::Vector3 positionOffset{0.0f};
  // Euler degrees, applied before the receiver's world rotation.
  engine::Vector3 rotationOffset{0.0f};
  // Component-wise factor on the occupant's local scale.
  engine::Vector3 scaleOffset{1.0f, 1.0f, 1.0f};
  bool applyScaleOffset = true;
  // The tag an object must bear; empty accepts any object.
  std::string snapTag;
  // Seconds of the blend.
  float snapDuration = 0.2f;

  // Each time an object snaps onto any receiver.
  static inline engine::Event<> OnSnapped;
  // When this receiver's blend ends.
  engine::Event<SnapReceiver*> OnEndBlending;

  const std::string& anchorTag() const override { return snapTag; }
  engine::Vector3 anchorScale() const override { return scaleOffset; }

  bool isTaken() const { return static_cast<bool>(takenBy); }
  engine::GameObject* GetTakenBy() const { return takenBy.get(); }
  bool canAccept(const engine::GameObject* go, bool ignoreTaken) const;
  void Snap(engine::GameObject* go, bool parent);
  void Release();
  void AnimateTowardsSnap();
  bool isBlending() const { return blending && takenBy; }
  engine::Vector3 GetTargetPosition() const;
  engine::Quaternion GetTargetRotation() const;
  engine::Vector3 GetTargetLocalScale(const engine::Vector3& startScale) const;
  // Every receiver under `root` (inactive ones included, hierarchy order)
  // whose snapTag is `tag`; empty when `tag` is empty or there is no root
  // (`found` tells the two apart from "none matched").
  static std::vector<SnapReceiver*> FindSnapReceivers(const engine::GameObject* root, const std::string& tag,
                                                      bool* found = nullptr);

  void LateUpdate() override;

 private:
  engine::Ref<engine::GameObject> takenBy;
  float snapTime = 0.0f;
  bool blending = false;
  engine::Vector3 startTakenByPosition{0.0f};
  engine::Quaternion startTakenByRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 startTakenByScale{1.0f};
  // The occupant's scale before it came here: a later blend (offsets changed
  // while occupied) scales from it, so the offset applies once.
  engine::Vector3 occupantBaseScale{1.0f};
};
