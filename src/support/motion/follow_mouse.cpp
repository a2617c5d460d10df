/*
 * Moves a UI element to the pointer every frame, holding it inside a circle when a centre element
 * is set.
 */
#include "support/motion/follow_mouse.h"

#include <cmath>

#include "engine/input/input.h"

void FollowMouse::Update() {
  engine::RectTransform* followerRect = mouseFollower.get();
  if (!followerRect || !(engine::Input::GetMouseButton(0) || followWhenNotPressing)) return;
  const engine::Vector3 p = engine::Input::mousePosition();
  if (engine::RectTransform* c = center.get()) {
    const engine::Vector3 centre = c->position();
    const engine::Vector2 d(p.x - centre.x, p.y - centre.y);
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance > maxDistance) {
      // d / distance is the unit direction: with maxDistance 100, an offset of (300, 400) has
      // length 500 and becomes (60, 80).
      const engine::Vector2 step = d / distance * maxDistance;
      followerRect->set_position(engine::Vector3(centre.x + step.x, centre.y + step.y, centre.z));
      return;
    }
  }
  followerRect->set_position(p);
}
