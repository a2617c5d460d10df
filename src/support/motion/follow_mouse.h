// FollowMouse: keeps a UI element under the pointer while it is pressed (or
// always), within `maxDistance` pixels of a centre element. Positions are
// screen pixels, as on an overlay canvas.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/rect_transform.h"

class FollowMouse : public engine::Behaviour {
  ENGINE_COMPONENT(FollowMouse)
  ENGINE_FIELDS(FollowMouse, FIELD(mouseFollower), FIELD(center), FIELD(maxDistance), FIELD(followWhenNotPressing))

 public:
  engine::Ref<engine::RectTransform> mouseFollower;
  engine::Ref<engine::RectTransform> center;
  float maxDistance = 100.0f;
  bool followWhenNotPressing = false;

  void Update() override;
};
