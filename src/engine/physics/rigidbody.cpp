/*
 * Turns calls on a game object's body into changes to the Bullet body that PhysicsWorld holds for
 * it. Settings live in the component's own fields; velocities live in Bullet and are reached
 * through state_, which is null while the component is not registered. Activation repairs the
 * fields and registers with the current PhysicsWorld, and deactivation or destruction unregisters.
 * Setters store the value first, then tell the world, so they also work before activation. Forces
 * and velocity changes are dropped unless the body is registered and not kinematic.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_math.h"

namespace engine {
namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Copies settings but not state_, so the copy does not share the source's Bullet body and
// registers for its own on activation.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      constraints_(other.constraints_),
      maxAngularVelocity_(other.maxAngularVelocity_),
      customCenterOfMass_(other.customCenterOfMass_) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::InternalActivate() {
  // A second activation while registered must not register the body twice.
  if (state_) return;
  CheckFieldValues();
  PhysicsWorld::Current().Register(this);
}

// Repairs values that did not pass through the setters, before the world builds a body from them.
// For example, a drag of -2 becomes 0 and a NaN angular drag becomes 0.05.
void Rigidbody::CheckFieldValues() {
  if (!std::isfinite(mass_) || mass_ <= 0.0f) {
    Debug::LogError("Rigidbody on '" + (gameObject() ? gameObject()->name() : name()) + "': mass " +
                    std::to_string(mass_) + " is not a positive number; 1 is used");
    mass_ = 1.0f;
  }
  // Bullet treats zero mass as a static body, so tiny positive masses are raised to this floor.
  mass_ = std::max(mass_, 1e-7f);
  drag_ = std::isfinite(drag_) ? std::max(0.0f, drag_) : 0.0f;
  angularDrag_ = std::isfinite(angularDrag_) ? std::max(0.0f, angularDrag_) : 0.05f;
}

void Rigidbody::InternalDeactivate() {
  if (state_) state_->world->Unregister(this);
}

void Rigidbody::InternalDestroy() {
  if (state_) state_->world->Unregister(this);
}

// Tests both the flag the body was built with and the one requested, so forces are refused while
// the two differ.
bool Rigidbody::Dynamic() const { return state_ && !state_->kinematic && !isKinematic_; }

void Rigidbody::set_mass(float mass) {
  // Unlike CheckFieldValues, a bad mass here leaves the old one in place.
  if (!std::isfinite(mass) || mass <= 0.0f) {
    Debug::LogError("Rigidbody on '" + (gameObject() ? gameObject()->name() : name()) + "': mass " +
                    std::to_string(mass) + " is not a positive number");
    return;
  }
  mass_ = std::max(mass, 1e-7f);
  if (state_) state_->world->BodyChanged(this);
}

void Rigidbody::set_drag(float drag) {
  if (!std::isfinite(drag)) return;
  drag_ = std::max(0.0f, drag);
  if (state_) state_->world->BodySettingsChanged(this);
}

void Rigidbody::set_angularDrag(float drag) {
  if (!std::isfinite(drag)) return;
  angularDrag_ = std::max(0.0f, drag);
  if (state_) state_->world->BodySettingsChanged(this);
}

void Rigidbody::set_useGravity(bool use) {
  useGravity_ = use;
  if (state_) state_->world->BodySettingsChanged(this);
}

void Rigidbody::set_isKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (state_) state_->world->BodyChanged(this);
}

void Rigidbody::set_constraints(RigidbodyConstraints c) {
  constraints_ = c;
  if (state_) state_->world->BodySettingsChanged(this);
}

void Rigidbody::set_maxAngularVelocity(float v) {
  if (!std::isfinite(v)) return;
  maxAngularVelocity_ = std::max(0.0f, v);
}

Vector3 Rigidbody::velocity() const {
  return state_ ? FromBt(state_->body->getLinearVelocity()) : Vector3(0.0f);
}

void Rigidbody::set_velocity(const Vector3& v) {
  if (!Dynamic() || !Finite(v)) return;
  btRigidBody& body = *state_->body;
  // The factor scales each axis: with (1, 0, 1), a velocity of (2, 3, 4) becomes (2, 0, 4).
  body.setLinearVelocity(ToBt(v) * body.getLinearFactor());
  // Setting a velocity does not wake a sleeping Bullet body, and a sleeping body does not move.
  body.activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return state_ ? FromBt(state_->body->getAngularVelocity()) : Vector3(0.0f);
}

void Rigidbody::set_angularVelocity(const Vector3& w) {
  if (!Dynamic() || !Finite(w)) return;
  btRigidBody& body = *state_->body;
  body.setAngularVelocity(ToBt(w) * body.getAngularFactor());
  body.activate(true);
}

Vector3 Rigidbody::centerOfMass() const {
  if (customCenterOfMass_) return *customCenterOfMass_;
  return state_ ? state_->com : Vector3(0.0f);
}

void Rigidbody::set_centerOfMass(const Vector3& local) {
  if (!Finite(local)) return;
  customCenterOfMass_ = local;
  if (state_) state_->world->BodyChanged(this);
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_.reset();
  if (state_) state_->world->BodyChanged(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!transform()) return centerOfMass();
  // The object's scale is not applied: at (0, 5, 0), unrotated and with scale 2, a local centre of
  // (0, 1, 0) gives (0, 6, 0).
  return transform()->position() + transform()->rotation() * centerOfMass();
}

Vector3 Rigidbody::position() const { return transform() ? transform()->position() : Vector3(0.0f); }

void Rigidbody::set_position(const Vector3& p) {
  if (transform() && Finite(p)) transform()->set_position(p);
}

Quaternion Rigidbody::rotation() const { return transform() ? transform()->rotation() : Quat::Identity(); }

void Rigidbody::set_rotation(const Quaternion& q) {
  if (transform()) transform()->set_rotation(glm::normalize(q));
}

// A registered body keeps the target for the world to use, and a later call replaces it. Without a
// state the transform moves at once.
void Rigidbody::MovePosition(const Vector3& p) {
  if (!Finite(p)) return;
  if (state_)
    state_->movePosition = p;
  else
    set_position(p);
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (state_)
    state_->moveRotation = glm::normalize(q);
  else
    set_rotation(q);
}

// Force modes add up in Bullet until the step, while impulse modes change the velocity at once.
// Bullet divides by mass, so multiplying by mass_ first cancels it: with mass 2 and input 3,
// Impulse adds 1.5 to the velocity and VelocityChange adds 3.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!Dynamic() || !Finite(force)) return;
  btRigidBody& body = *state_->body;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    case ForceMode::Acceleration: body.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body.applyCentralImpulse(f * mass_); break;
  }
  body.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!Dynamic() || !Finite(torque)) return;
  btRigidBody& body = *state_->body;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    // Rotation depends on an inertia tensor, not one number, so mass_ can't cancel it as in
    // AddForce; the value is queued for the step.
    case ForceMode::Acceleration: state_->angularAcceleration += torque; break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
      break;
  }
  body.activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  if (!Dynamic() || !Finite(force) || !Finite(position)) return;
  btRigidBody& body = *state_->body;
  btVector3 f = ToBt(force);
  // Bullet takes the point relative to the centre of mass, in world axes; a zero arm gives no
  // torque.
  btVector3 arm = ToBt(position) - body.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body.applyForce(f, arm); break;
    case ForceMode::Acceleration: body.applyForce(f * mass_, arm); break;
    case ForceMode::Impulse: body.applyImpulse(f, arm); break;
    case ForceMode::VelocityChange: body.applyImpulse(f * mass_, arm); break;
  }
  body.activate(true);
}

// Pushes through the centre of mass, so it adds no spin. Strength falls linearly to zero at the
// radius: force 100, radius 10 and distance 4 give 60. A radius of zero or less means full
// strength at any distance.
void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
  if (!Dynamic() || !std::isfinite(explosionForce) || !Finite(explosionPosition)) return;
  Vector3 com = worldCenterOfMass();
  float distance = glm::length(com - explosionPosition);
  float falloff = 1.0f;
  if (explosionRadius > 0.0f) {
    if (distance > explosionRadius) return;
    falloff = 1.0f - distance / explosionRadius;
  }
  // Lowering the source tilts the push upwards; falloff still uses the distance from the real
  // position.
  Vector3 from = explosionPosition - Vec3::up * upwardsModifier;
  Vector3 dir = Vec3::Normalized(com - from);
  // A blast exactly at the centre has no direction, so it pushes up.
  if (dir == Vec3::zero) dir = Vec3::up;
  AddForce(dir * (explosionForce * falloff), mode);
}

// Velocities are cleared so the body does not resume its old motion on waking. A later force or
// velocity call wakes it.
void Rigidbody::Sleep() {
  if (!Dynamic()) return;
  btRigidBody& body = *state_->body;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (state_) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return state_ && !state_->kinematic && state_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
