/*
 * Turns an object along the camera's forward direction, using the offset quaternion and local
 * scale that Awake caches before Refresh needs them.
 */
#include "support/motion/billboard.h"

#include <cmath>

#include "engine/core/transform.h"

namespace Nivo::Entities {

engine::Vector3 Billboard::FieldDiv(const engine::Vector3& a, const engine::Vector3& b) {
  return engine::Vector3(a.x / b.x, a.y / b.y, a.z / b.z);
}

void Billboard::Awake() {
  rotationOffsetQuat = engine::Quat::Euler(rotationOffset);
  initialScale = transform()->localScale();
}

void Billboard::OnEnable() { Refresh(); }

void Billboard::LateUpdate() { Refresh(); }

void Billboard::Refresh() {
  // A camera found here is kept, so the main camera is looked up again only while the reference
  // tests empty.
  if (!cam) cam = engine::Camera::main();
  engine::Camera* camera = cam.get();
  if (!camera) return;
  engine::Transform* t = transform();
  t->set_rotation(engine::Quat::LookRotation(camera->transform()->forward()) * rotationOffsetQuat);
  if (!NeutralizeScale) return;
  const engine::Transform* parent = t->parent();
  if (!parent) {
    t->set_localScale(initialScale);
    return;
  }
  const engine::Vector3 parentScale = parent->lossyScale();
  const engine::Vector3 divided = FieldDiv(initialScale, parentScale);
  engine::Vector3 scale = t->localScale();
  // With initialScale 1, a parent scale of 2 gives a local scale of 0.5, which multiplies back to
  // 1 in the world.
  for (int axis = 0; axis < 3; ++axis)
    if (parentScale[axis] != 0.0f && std::isfinite(divided[axis])) scale[axis] = divided[axis];
  t->set_localScale(scale);
}

}  // namespace Nivo::Entities
