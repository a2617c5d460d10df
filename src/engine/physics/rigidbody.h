// Rigidbody: puts an object under the physics simulation. A dynamic body
// falls, is pushed by forces and contacts and writes its pose back to its
// transform after every physics step; a kinematic body follows its transform
// (or MovePosition / MoveRotation) and pushes dynamic bodies out of its way.
// The colliders on the object and its children (up to a nearer rigid body)
// make up its shape.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/physics/physics_state_holder.h"

namespace engine {

enum class ForceMode {
  Force = 0,           // continuous, mass-dependent (newtons)
  Acceleration = 5,    // continuous, mass-independent
  Impulse = 1,         // instant, mass-dependent
  VelocityChange = 2,  // instant, mass-independent
};
ENGINE_ENUM(ForceMode, Force, Acceleration, Impulse, VelocityChange)

enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
// Combinations without a name of their own are written as their number.
ENGINE_ENUM(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ, FreezeRotationX,
            FreezeRotationY, FreezeRotationZ, FreezePosition, FreezeRotation, FreezeAll)
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

class Rigidbody : public Component {
  ENGINE_COMPONENT(Rigidbody)
  ENGINE_FIELDS(Rigidbody, FIELD_AS("mass", mass_), FIELD_AS("drag", drag_), FIELD_AS("angularDrag", angularDrag_),
                FIELD_AS("useGravity", useGravity_), FIELD_AS("isKinematic", isKinematic_),
                FIELD_AS("constraints", constraints_))

 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  // Positive; zero, negative and non-finite masses are refused with an error.
  void set_mass(float mass);
  // Linear and angular damping per second (velocity shrinks by e^-drag each second).
  float drag() const { return drag_; }
  void set_drag(float drag);
  float angularDrag() const { return angularDrag_; }
  void set_angularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void set_useGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void set_isKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void set_constraints(RigidbodyConstraints c);
  // Radians per second; faster spins are slowed to it.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void set_maxAngularVelocity(float v);

  Vector3 velocity() const;
  void set_velocity(const Vector3& v);
  // Radians per second about each world axis.
  Vector3 angularVelocity() const;
  void set_angularVelocity(const Vector3& w);

  // In the object's local space. Computed from the colliders unless set.
  Vector3 centerOfMass() const;
  void set_centerOfMass(const Vector3& local);
  void ResetCenterOfMass();
  bool hasCustomCenterOfMass() const { return customCenterOfMass_.has_value(); }
  Vector3 worldCenterOfMass() const;

  // The body's pose (its transform's). Setting it teleports the body.
  Vector3 position() const;
  void set_position(const Vector3& p);
  Quaternion rotation() const;
  void set_rotation(const Quaternion& q);
  // Moves the body to the pose during the next physics step: a kinematic
  // body sweeps there (pushing what it meets), a dynamic one is put there.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  // A push away from `explosionPosition`, fading linearly to nothing at
  // `explosionRadius` (0: no fading) from the body's centre of mass. The
  // upwards modifier moves the explosion down for the direction, so bodies
  // are thrown up as well.
  void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  BodyState* physicsState() const { return state_.get(); }

 protected:
  Rigidbody(const Rigidbody& other);

 private:
  friend class PhysicsWorld;
  void InternalActivate() override;
  void InternalDeactivate() override;
  void InternalDestroy() override;
  bool Dynamic() const;
  // Values read from a file skip the setters' checks; they are checked here
  // before the body enters the simulation.
  void CheckFieldValues();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float maxAngularVelocity_ = 7.0f;
  std::optional<Vector3> customCenterOfMass_;
  PhysicsStateHolder<BodyState> state_;
};

}  // namespace engine
