// PhysicsWorld: the Bullet world behind one engine World. It is made on
// first use, stepped by the World's physics-step hook and dropped with the
// World. It keeps the active colliders and rigid bodies, brings Bullet up to
// date with their transforms, writes simulated poses back, answers the
// queries and sends the trigger and collision notices. Internal to the
// physics library: game code uses Physics and the components.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math/math.h"
#include "engine/core/object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

// What a Bullet collision object stands for (its user pointer).
struct PhysicsTag {
  Collider* collider = nullptr;  // an object of its own: a static or trigger collider
  Rigidbody* body = nullptr;     // a rigid body (its solid colliders are the children)
  Rigidbody* attached = nullptr;  // the body a collider belongs to
  int layer = 0;
  bool trigger = false;
};

// A collider's shape: the Bullet shape and the data the exact queries use.
// Sizes are in world units (the object's scale applied), in the collider's
// frame: the transform's position and rotation, moved by `offset`.
struct ColliderShape {
  Vector3 offset{0.0f};
  Vector3 massCenter{0.0f};  // the centre of the volume in the collider frame
  Vector3 halfExtents{0.0f};  // boxes
  float radius = 0.0f;        // spheres and capsules
  float halfSegment = 0.0f;   // capsules: half the length between the cap centres
  int axis = 1;               // capsules
  float volume = 0.0f;
  bool concave = false;  // a triangle mesh (not its hull)

  // Triangle meshes, in mesh space (scale not applied: the object's full
  // local-to-world transform places them).
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  std::vector<Vector2> uv;
  Vector3 localMin{0.0f};
  Vector3 localMax{0.0f};
  // Convex hulls, in the collider frame (scale applied): outward planes
  // n.x = d, and the faces as triangles (in `vertices` and `indices`).
  std::vector<Vector4> planes;

  // Declared in teardown order (last first).
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
  std::unique_ptr<btCollisionShape> shape;  // a primitive, a hull or the scaled mesh

  // What Bullet collides with.
  btCollisionShape* bullet() const { return shape ? shape.get() : static_cast<btCollisionShape*>(bvh.get()); }
};

struct ColliderState {
  PhysicsWorld* world = nullptr;
  Collider* owner = nullptr;
  int order = 0;  // the collider's instance id: overlaps list colliders in creation order
  ColliderShape shape;
  bool hasShape = false;
  bool shapeDirty = true;
  Vector3 builtScale{0.0f};
  bool warnedDynamicMesh = false;

  // Where the collider sits in Bullet.
  bool placed = false;
  Rigidbody* body = nullptr;  // attached body (compound child, or trigger riding it)
  bool inCompound = false;
  PhysicsTag tag;
  std::unique_ptr<btCollisionObject> object;  // static and trigger colliders
  Vector3 lastPosition{0.0f};
  Quaternion lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  btTransform localInBody;  // compound children: frame relative to the body's pose
};

// Feeds Bullet the pose a kinematic body should reach this step.
struct BodyMotionState : btMotionState {
  btTransform target = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = target; }
  void setWorldTransform(const btTransform&) override {}
};

struct BodyState {
  PhysicsWorld* world = nullptr;
  Rigidbody* owner = nullptr;
  PhysicsTag tag;
  btEmptyShape empty;
  std::unique_ptr<btCompoundShape> compound;
  BodyMotionState motion;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  bool structureDirty = true;
  bool kinematic = false;
  bool kinematicMoved = false;  // MovePosition/MoveRotation drove this step
  std::vector<Collider*> children;  // in compound order
  Vector3 com{0.0f};                // centre of mass in the body's (unscaled) frame
  Vector3 writtenPosition{0.0f};    // the transform pose after the last write-back
  Quaternion writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<Vector3> movePosition;
  std::optional<Quaternion> moveRotation;
  Vector3 angularAcceleration{0.0f};  // ForceMode::Acceleration torques for the next step
  Vector3 preStepVelocity{0.0f};
};

class PhysicsWorld {
 public:
  // The physics world of the current engine World, made on first use.
  static PhysicsWorld& Current();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Register(Collider* collider);
  void Unregister(Collider* collider);
  void Register(Rigidbody* body);
  void Unregister(Rigidbody* body);
  // Frees a state whose component goes away without unregistering.
  void Drop(ColliderState* state);
  void Drop(BodyState* state);
  // A body's kinematic flag, mass or centre of mass changed: rebuild it.
  void BodyChanged(Rigidbody* body);
  // A body's drag, gravity or constraints changed.
  void BodySettingsChanged(Rigidbody* body);
  // Rebuilds the collider's shape now if it is out of date.
  void EnsureShape(Collider* collider);
  // A mesh collider's triangles moved in place.
  void ShapeRefitted(Collider* collider);

  // Brings Bullet up to date with the transforms and components.
  void Sync(bool forStep = false);
  void Step(float seconds);

  // --- settings ---
  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool LayersIgnored(int a, int b) const;
  bool ShouldPair(const PhysicsTag& a, const PhysicsTag& b) const;

  // --- queries ---
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers, RaycastHit* hit);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     int layerMask, QueryTriggerInteraction triggers);
  std::vector<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                     float maxDistance, int layerMask, QueryTriggerInteraction triggers, bool all);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                       QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                                    int layerMask, QueryTriggerInteraction triggers);

  // The collider's frame in the world (shape offset applied).
  static btTransform ShapeWorldTransform(const Collider& collider, const ColliderShape& shape);
  // Fills the collider, rigid body and transform of a hit.
  static void FillHitOwner(Collider* collider, RaycastHit& hit);

 private:
  PhysicsWorld();
  struct ContactRecord {
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // seen from a
    Vector3 velocityA{0.0f}, velocityB{0.0f};
    Vector3 impulse{0.0f};  // on a
  };
  using PairKey = std::pair<int, int>;
  enum class Phase { Enter, Stay, Exit };

  // Placement of colliders in Bullet.
  void PlaceCollider(ColliderState& s, Collider* c, Rigidbody* body, bool inCompound);
  void RemovePlacement(ColliderState& s);
  void DetachFromBody(BodyState& b);
  void UpdateOwnObjectPose(ColliderState& s, Collider* c);
  void RebuildShape(ColliderState& s, Collider* c);
  void ResetPairs();
  // Rigid bodies.
  void RebuildBody(Rigidbody* rb);
  void UpdateChildPoses(Rigidbody* rb);
  void SyncBodyPose(Rigidbody* rb, bool forStep);
  void ApplyBodySettings(Rigidbody* rb);
  void AddBodyToWorld(BodyState& b);
  void RemoveBodyFromWorld(BodyState& b);
  void WriteBack(Rigidbody* rb);
  Vector3 BodyVelocity(const Rigidbody* rb) const;
  void WakeBodiesNear(const btVector3& min, const btVector3& max);
  // Notices.
  void CollectContacts(std::map<PairKey, ContactRecord>& out);
  Collider* ResolveContactCollider(const btCollisionObject* object, int childIndex, const btVector3& point) const;
  void SendNotices(std::map<PairKey, ContactRecord>& current);
  void Send(const ContactRecord& record, Phase phase);
  // Queries.
  bool Accepts(const Collider* c, int layerMask, QueryTriggerInteraction triggers) const;
  void CollidersOf(const btCollisionObject* object, std::vector<Collider*>& out) const;
  bool ClipToWorld(const Vector3& origin, const Vector3& direction, float maxDistance, float grow,
                   float& length) const;
  std::vector<Collider*> SortedUnique(std::vector<Collider*> list) const;

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  btCollisionObject scratch_;  // stands in for one collider in pair tests

  std::vector<Collider*> colliders_;  // registration order
  std::vector<Rigidbody*> bodies_;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, 32> ignored_{};  // bit b of row a: layers a and b don't touch
  std::map<PairKey, ContactRecord> touching_;
  bool stepping_ = false;
};

}  // namespace engine
