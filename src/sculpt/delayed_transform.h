// DelayedTransform: a tip that lags behind its parent. While `delayed` it is
// pulled along only once it falls more than `delayRadius` behind its anchor;
// otherwise it eases back onto the anchor. It can face away from its parent.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class DelayedTransform : public engine::Behaviour {
  ENGINE_COMPONENT(DelayedTransform)
  ENGINE_FIELDS(DelayedTransform, FIELD(delayRadius), FIELD(offset), FIELD(backPositionLerp), FIELD(followPositionLerp),
                FIELD(lookAtParent), FIELD(lookAtParentOffset), FIELD(rotationSlerp), FIELD(delayed))

 public:
  float delayRadius = 0.1f;
  engine::Vector3 offset{0.0f};
  float backPositionLerp = 0.5f;
  float followPositionLerp = 0.35f;
  bool lookAtParent = true;
  engine::Vector3 lookAtParentOffset{0.0f};
  float rotationSlerp = 0.25f;
  bool delayed = true;

  engine::Vector3 defaultLocalPosition{0.0f};
  engine::Vector3 currentPosition{0.0f};

  void Awake() override;
  void OnEnable() override;
  void Update() override;
};
