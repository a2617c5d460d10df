// Collision: what a collision notice tells one of the two objects that
// touch: the other collider, its rigid body, object and transform, the
// contact points and the relative velocity at the moment of contact.
#pragma once

#include <vector>

#include "engine/core/math/vector.h"
#include "engine/core/object.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point{0.0f};
  // Points from the other collider toward this one.
  Vector3 normal{0.0f};
  // Negative while the two overlap.
  float separation = 0.0f;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

class Collision {
 public:
  Collider* collider() const;
  Rigidbody* rigidbody() const;
  // The other rigid body's object, or the other collider's when it has none.
  GameObject* gameObject() const;
  // The other rigid body's transform, or the other collider's.
  Transform* transform() const;
  const std::vector<ContactPoint>& contacts() const { return contacts_; }
  int contactCount() const { return static_cast<int>(contacts_.size()); }
  ContactPoint GetContact(int index) const {
    return index >= 0 && index < contactCount() ? contacts_[index] : ContactPoint{};
  }
  // The other object's velocity minus this one's, taken before the step
  // that brought them together.
  Vector3 relativeVelocity() const { return relativeVelocity_; }
  // The sum of the impulses the solver applied at the contacts.
  Vector3 impulse() const { return impulse_; }

 private:
  friend class PhysicsWorld;
  Ref<Collider> collider_;
  Ref<Rigidbody> rigidbody_;
  Ref<GameObject> gameObject_;
  Ref<Transform> transform_;
  std::vector<ContactPoint> contacts_;
  Vector3 relativeVelocity_{0.0f};
  Vector3 impulse_{0.0f};
};

}  // namespace engine
