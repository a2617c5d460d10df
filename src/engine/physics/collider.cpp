/*
 * Registers colliders with the physics world as they are enabled or activated, and removes them
 * when that ends. state_ marks a registered collider and names its world, so it is checked before
 * each of these calls. The public queries go through CurrentShape, which brings the shape up to
 * date first, then hand it to the subclass's methods.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() = default;

bool Collider::Live() const {
  return enabled_ && !destroyed() && gameObject() && gameObject()->activeInHierarchy();
}

void Collider::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (destroyed() || !gameObject()) return;
  if (enabled && gameObject()->activeInHierarchy() && !state_)
    PhysicsWorld::Current().Register(this);
  else if (!enabled && state_)
    state_->world->Unregister(this);
}

void Collider::InternalActivate() {
  if (enabled_ && !state_) PhysicsWorld::Current().Register(this);
}

void Collider::InternalDeactivate() {
  if (state_) state_->world->Unregister(this);
}

void Collider::InternalDestroy() {
  if (state_) state_->world->Unregister(this);
}

void Collider::ShapeChanged() {
  // Just marks the shape, so several changes in a row cost one rebuild. An unregistered collider
  // has no shape to mark.
  if (state_) state_->shapeDirty = true;
}

std::string Collider::ObjectName() const { return gameObject() ? gameObject()->name() : name(); }

Rigidbody* Collider::attachedRigidbody() const {
  if (!gameObject()) return nullptr;
  // The search starts at the collider's own object. A body without physics state is passed over
  // and the search goes on to the parents.
  for (Transform* t = transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>())
      if (rb->physicsState()) return rb;
  return nullptr;
}

const ColliderShape* Collider::CurrentShape() const {
  if (!state_ || !Live()) return nullptr;
  state_->world->EnsureShape(const_cast<Collider*>(this));
  // The state is checked again after EnsureShape, and a collider whose shape could not be built
  // answers like a disabled one.
  return state_ && state_->hasShape ? &state_->shape : nullptr;
}

Bounds Collider::bounds() const {
  const ColliderShape* shape = CurrentShape();
  return shape ? ShapeBounds(*shape) : Bounds();
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
  const ColliderShape* shape = CurrentShape();
  return shape ? ClosestPointOnShape(*shape, position) : position;
}

bool Collider::OverlapsSphere(const ColliderShape& shape, const Vector3& center, float radius) const {
  // A centre inside the shape is its own nearest point, so the distance is 0 and it overlaps. Just
  // touching counts as well.
  Vector3 d = ClosestPointOnShape(shape, center) - center;
  return glm::dot(d, d) <= radius * radius;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // The negated test also turns away a NaN distance, and a direction of nearly no length can't be
  // normalised.
  if (!(maxDistance >= 0.0f) || glm::dot(ray.direction, ray.direction) < 1e-12f) return false;
  const ColliderShape* shape = CurrentShape();
  if (!shape) return false;
  // The result goes to a local first, so a miss leaves the caller's hit untouched.
  RaycastHit found;
  if (!RayTest(*shape, ray.origin, Vec3::Normalized(ray.direction), maxDistance, found)) return false;
  PhysicsWorld::FillHitOwner(const_cast<Collider*>(this), found);
  hit = found;
  return true;
}

}  // namespace engine
