// Collider: the base of the shapes that take part in physics. A collider
// without a rigid body in its parents is static and follows its transform; one
// under a rigid body moves with that body. A trigger reports what enters,
// stays in and leaves it instead of pushing back. Casts and overlaps find
// colliders; Raycast here tests this collider alone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math/bounds.h"
#include "engine/core/math/ray.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/physics/physics_state_holder.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Rigidbody;
struct ColliderShape;

class Collider : public Component {
  // A collider is not a behaviour: its enabled flag is one of its fields.
  ENGINE_FIELDS(Collider, FIELD_AS("enabled", enabled_), FIELD_AS("isTrigger", isTrigger_))

 public:
  ~Collider() override;
  const char* TypeName() const override { return "Collider"; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool isTrigger() const { return isTrigger_; }
  void set_isTrigger(bool trigger) { isTrigger_ = trigger; }

  // The rigid body this collider moves with: the nearest active one on its
  // object or a parent; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // The world-space box around the shape; zero while disabled or inactive.
  Bounds bounds() const;
  // The point of the shape nearest to `position` (itself when inside); the
  // position unchanged while disabled or inactive.
  Vector3 ClosestPoint(const Vector3& position) const;
  // Casts the ray against this collider only, whatever its layer or trigger flag.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  // --- used by the physics world ---
  // Builds the shape for the given world scale; false (after logging why)
  // when there is no valid shape.
  virtual bool BuildShape(ColliderShape& shape, const Vector3& scale) const = 0;
  // The exact cast of a world ray (unit direction) within [0, maxDistance];
  // fills point, normal, distance and the triangle fields.
  virtual bool RayTest(const ColliderShape& shape, const Vector3& origin, const Vector3& direction,
                       float maxDistance, RaycastHit& hit) const = 0;
  virtual Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& position) const = 0;
  virtual bool OverlapsSphere(const ColliderShape& shape, const Vector3& center, float radius) const;
  virtual Bounds ShapeBounds(const ColliderShape& shape) const = 0;
  ColliderState* physicsState() const { return state_.get(); }

 protected:
  Collider() = default;
  Collider(const Collider& other)
      : Component(other), enabled_(other.enabled_), isTrigger_(other.isTrigger_) {}

  // The shape's parameters changed: rebuild it before the next step or query.
  void ShapeChanged();
  // The name used in error messages: the object's name.
  std::string ObjectName() const;

 private:
  friend class PhysicsWorld;
  void InternalActivate() override;
  void InternalDeactivate() override;
  void InternalDestroy() override;
  bool Live() const;
  // The state with an up-to-date shape, or null.
  const ColliderShape* CurrentShape() const;

  bool enabled_ = true;
  bool isTrigger_ = false;
  PhysicsStateHolder<ColliderState> state_;
};

}  // namespace engine
