/*
 * Keeps a Bullet world in step with the engine's colliders and rigid bodies. Components register
 * and receive a state object; Sync compares that state with their transforms, layers and flags,
 * and rebuilds what differs. A solid collider on a rigid body becomes a child of the body's
 * compound shape, while triggers and colliders without a body get their own collision object. Step
 * syncs, simulates, writes poses back to the transforms and then deals with contacts. Sync handles
 * colliders before bodies, because adding or removing a compound child marks its body for
 * rebuilding.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_math.h"

namespace engine {
namespace {

// Bullet by default multiplies the frictions of two touching objects, so two of these give 0.36.
constexpr float kFriction = 0.6f;
constexpr float kSleepLinear = 0.1f;   // m/s
constexpr float kSleepAngular = 0.1f;  // rad/s

// The slot is weak so that it doesn't keep a physics world alive. Once the owning hook is gone,
// lock fails and Current builds a new one with default settings.
std::weak_ptr<PhysicsWorld>& CurrentSlot() {
  static std::weak_ptr<PhysicsWorld> slot;
  return slot;
}

const PhysicsTag* TagOf(const btCollisionObject* object) {
  return object ? static_cast<const PhysicsTag*>(object->getUserPointer()) : nullptr;
}

// Asks the world which broadphase pairs may touch at all.
struct PairFilter : btOverlapFilterCallback {
  const PhysicsWorld* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysicsTag* a = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysicsTag* b = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // An object without a tag pairs with nothing.
    return a && b && world->ShouldPair(*a, *b);
  }
};

// Wakes the rigid bodies whose boxes overlap a region.
struct WakeInBox : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const PhysicsTag* tag = TagOf(object);
    // Only a rigid body's own object has tag->body set. Objects made for single colliders leave it
    // null, so they are passed over.
    if (tag && tag->body && !object->isActive()) object->activate(true);
    return true;
  }
};

// The Bullet shape may point into the tree and the mesh data, so it goes first and the data it
// reads goes last. Assigning an empty struct alone would free them in the order of its
// declaration.
void ClearShape(ColliderShape& shape) {
  shape.shape.reset();
  shape.bvh.reset();
  shape.meshInterface.reset();
  shape = ColliderShape{};
}

// Treats two poses as equal within rounding. The limit applies to squared lengths, so 1e-12 stands
// for a difference of 1e-6 in the origin or in a row of the rotation.
bool Near(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
  for (int r = 0; r < 3; ++r)
    if ((a.getBasis()[r] - b.getBasis()[r]).length2() > 1e-12f) return false;
  return true;
}

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

}  // namespace

// The holder has already cleared its pointer when it calls this, so Drop works from the state it
// is given and not through the owner's state_.
void ReleasePhysicsState(ColliderState* state) {
  if (state) state->world->Drop(state);
}

void ReleasePhysicsState(BodyState* state) {
  if (state) state->world->Drop(state);
}

// --- the world ---

PhysicsWorld& PhysicsWorld::Current() {
  if (std::shared_ptr<PhysicsWorld> live = CurrentSlot().lock()) return *live;
  std::shared_ptr<PhysicsWorld> fresh(new PhysicsWorld());
  CurrentSlot() = fresh;
  // The World's hook owns the physics world: it goes when the World does.
  World::Get().onPhysicsStep.Add([fresh](float step) { fresh->Step(step); });
  return *fresh;
}

PhysicsWorld::PhysicsWorld() {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  // Bullet's world keeps plain pointers to these helpers and owns none of them, so they have to
  // outlive it.
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     configuration_.get());
  world_->setGravity(ToBt(gravity_));
  auto filter = std::make_unique<PairFilter>();
  filter->world = this;
  world_->getPairCache()->setOverlapFilterCallback(filter.get());
  // Moving the unique_ptr leaves the filter at the same address, so the pointer Bullet was given
  // above stays valid.
  filter_ = std::move(filter);
}

PhysicsWorld::~PhysicsWorld() {
  while (!colliders_.empty()) Unregister(colliders_.back());
  while (!bodies_.empty()) Unregister(bodies_.back());
  // Goes before the other members are destroyed, since Bullet may still use the dispatcher,
  // broadphase and solver while its world is torn down. Unregistering the components comes earlier
  // because that needs a working world.
  world_.reset();
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    Debug::LogError("Physics: gravity must be a finite vector");
    return;
  }
  gravity_ = g;
  world_->setGravity(ToBt(g));
  // Bullet passes a new world gravity only to bodies that are awake. This loop gives it to the
  // sleeping ones too, and keeps it from those that don't use gravity.
  for (Rigidbody* rb : bodies_) ApplyBodySettings(rb);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Debug::LogError("Physics.IgnoreLayerCollision: layers " + std::to_string(a) + " and " + std::to_string(b) +
                    " must lie in 0 to 31");
    return;
  }
  // Nothing changes, so the costly ResetPairs is spared.
  if (LayersIgnored(a, b) == ignore) return;
  if (ignore) {
    // The table is kept symmetric, so LayersIgnored can look up either order. For layers 3 and 5,
    // bit 5 of entry 3 and bit 3 of entry 5 change together.
    ignored_[a] |= 1u << b;
    ignored_[b] |= 1u << a;
  } else {
    ignored_[a] &= ~(1u << b);
    ignored_[b] &= ~(1u << a);
  }
  ResetPairs();
}

bool PhysicsWorld::LayersIgnored(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (ignored_[a] >> b) & 1u;
}

bool PhysicsWorld::ShouldPair(const PhysicsTag& a, const PhysicsTag& b) const {
  // Parts of one body never touch each other, triggers included.
  if (a.attached && a.attached == b.attached) return false;
  if (!a.attached && !b.attached) return false;  // static against static
  if (LayersIgnored(a.layer, b.layer)) return false;
  // A trigger may pair even when the body involved is kinematic. Two solids need at least one
  // non-kinematic body, because otherwise neither could be pushed.
  if (a.trigger || b.trigger) return true;
  auto dynamic = [](const Rigidbody* rb) { return rb && rb->physicsState() && !rb->physicsState()->kinematic; };
  return dynamic(a.attached) || dynamic(b.attached);
}

void PhysicsWorld::ResetPairs() {
  // Pairs are filtered when they form: put everything in again.
  for (Collider* c : colliders_) {
    ColliderState& s = *c->state_;
    // Colliders in a compound have no object here; they come back in with their body in the second
    // loop.
    if (s.object) {
      world_->removeCollisionObject(s.object.get());
      world_->addCollisionObject(s.object.get());
    }
  }
  for (Rigidbody* rb : bodies_) {
    BodyState& b = *rb->state_;
    if (b.inWorld) {
      RemoveBodyFromWorld(b);
      AddBodyToWorld(b);
    }
  }
}

// --- registration ---

void PhysicsWorld::Register(Collider* collider) {
  // Sets up the bookkeeping only. The shape is built and placed by a later Sync, or built sooner
  // by EnsureShape.
  auto* s = new ColliderState();
  s->world = this;
  s->owner = collider;
  s->order = collider->GetInstanceID();
  collider->state_.adopt(s);
  colliders_.push_back(collider);
}

// Releasing first makes the holder forget the state, so it is freed once, by Drop.
void PhysicsWorld::Unregister(Collider* collider) { Drop(collider->state_.release()); }

void PhysicsWorld::Drop(ColliderState* s) {
  if (!s) return;
  // Has to come before ClearShape, because the collision object or the body's compound still
  // points at the shape.
  RemovePlacement(*s);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), s->owner), colliders_.end());
  ClearShape(s->shape);
  delete s;
}

void PhysicsWorld::Register(Rigidbody* rb) {
  auto* b = new BodyState();
  b->world = this;
  b->owner = rb;
  b->tag.body = rb;
  b->tag.attached = rb;
  b->tag.layer = rb->gameObject()->layer();
  Transform* t = rb->transform();
  // Bullet's constructor asks the motion state for the starting pose, so the target is set before
  // the body is built.
  b->motion.target = ToBt(t->position(), t->rotation());
  float m = rb->mass();
  btRigidBody::btRigidBodyConstructionInfo info(m, &b->motion, &b->empty, btVector3(m, m, m) / 6.0f);
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(&b->tag);
  // Must precede RebuildBody, which reaches the state through rb->state_.
  rb->state_.adopt(b);
  bodies_.push_back(rb);
  // In the world at once (without colliders until the next sync), so that
  // velocities and forces given right away are kept.
  RebuildBody(rb);
}

void PhysicsWorld::Unregister(Rigidbody* rb) { Drop(rb->state_.release()); }

void PhysicsWorld::Drop(BodyState* b) {
  if (!b) return;
  // Its colliders become static (or ride another body) at the next sync.
  for (Collider* c : colliders_) {
    ColliderState& s = *c->state_;
    // The colliders are let go here without RemovePlacement, because the body's compound and its
    // list of children disappear with the state below. Clearing s.body matters: nothing may look
    // up this body afterwards.
    if (s.placed && s.body == b->owner) {
      if (s.object) world_->removeCollisionObject(s.object.get());
      s.object.reset();
      s.placed = false;
      s.inCompound = false;
      s.body = nullptr;
    }
  }
  // Bullet must give up its pointer to the body before the state that owns it is deleted.
  RemoveBodyFromWorld(*b);
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b->owner), bodies_.end());
  delete b;
}

// While Bullet is stepping it is working through its own list of bodies, so taking one out and
// putting it back has to wait. The flag makes the next Sync do it.
void PhysicsWorld::BodyChanged(Rigidbody* rb) {
  if (!rb->state_) return;
  // At once, so that forces given right after see the new mass.
  if (stepping_)
    rb->state_->structureDirty = true;
  else
    RebuildBody(rb);
}

// Drag, constraints and gravity touch neither shape nor mass, so the body can stay in the world.
void PhysicsWorld::BodySettingsChanged(Rigidbody* rb) {
  if (rb->state_) ApplyBodySettings(rb);
}

// --- shapes and placement ---

btTransform PhysicsWorld::ShapeWorldTransform(const Collider& collider, const ColliderShape& shape) {
  const Transform* t = collider.transform();
  Quaternion rot = t->rotation();
  // The offset is turned with the transform but not scaled, so it must already include the scale.
  // An offset of (1, 0, 0) under a turn of 90 degrees about y lands at (0, 0, -1) from the
  // position.
  return ToBt(t->position() + rot * shape.offset, rot);
}

void PhysicsWorld::FillHitOwner(Collider* collider, RaycastHit& hit) {
  hit.collider = collider;
  Rigidbody* rb = collider->attachedRigidbody();
  hit.rigidbody = rb;
  // A collider on a rigid body reports the body's transform, which may belong to a parent object.
  hit.transform = rb ? rb->transform() : collider->transform();
}

void PhysicsWorld::RebuildShape(ColliderState& s, Collider* c) {
  // Takes the old shape out of Bullet before it is freed on the next line.
  RemovePlacement(s);
  ClearShape(s.shape);
  Vector3 scale = c->transform()->lossyScale();
  s.hasShape = c->BuildShape(s.shape, scale);
  // A failed build may leave parts behind. The scale is recorded even then, so Sync doesn't try
  // again until the scale changes or the shape is marked dirty.
  if (!s.hasShape) ClearShape(s.shape);
  s.builtScale = scale;
  s.shapeDirty = false;
}

void PhysicsWorld::EnsureShape(Collider* c) {
  ColliderState* s = c->state_.get();
  if (!s) return;
  // A rebuild also takes the collider out of the world, and it stays out until the next Sync
  // places it.
  if (s->shapeDirty || c->transform()->lossyScale() != s->builtScale) RebuildShape(*s, c);
}

// For a shape whose bounds changed while the Bullet object stayed the same: only the boxes around
// it are refreshed, with no new placement.
void PhysicsWorld::ShapeRefitted(Collider* c) {
  ColliderState& s = *c->state_;
  if (s.object) world_->updateSingleAabb(s.object.get());
  if (s.inCompound && s.body && s.body->state_) {
    BodyState& b = *s.body->state_;
    auto it = std::find(b.children.begin(), b.children.end(), c);
    if (b.compound && it != b.children.end()) {
      int index = static_cast<int>(it - b.children.begin());
      // Sets the transform the child already has. The point is the true at the end, which makes
      // the compound work out its bounds again. The index holds because children were added to the
      // compound in the order of b.children.
      b.compound->updateChildTransform(index, b.compound->getChildTransform(index), true);
    }
    if (b.inWorld) world_->updateSingleAabb(b.body.get());
  }
}

void PhysicsWorld::DetachFromBody(BodyState& b) {
  RemoveBodyFromWorld(b);
  // A body must always have a shape, so the empty one is put in before the compound it pointed to
  // is freed.
  b.body->setCollisionShape(&b.empty);
  b.compound.reset();
  // The other colliders keep their own marks of being placed in this body, and RebuildBody finds
  // them again by those marks.
  b.children.clear();
  b.structureDirty = true;
}

void PhysicsWorld::RemovePlacement(ColliderState& s) {
  if (!s.placed) return;
  if (s.inCompound && s.body && s.body->state_) DetachFromBody(*s.body->state_);
  if (s.object) {
    // Bodies resting on a static solid that goes away must fall.
    btVector3 min, max;
    bool wake = !s.body && !s.tag.trigger;
    // The box has to be read while the object still exists, but the waking waits until it is gone.
    if (wake) s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), min, max);
    world_->removeCollisionObject(s.object.get());
    s.object.reset();
    if (wake) WakeBodiesNear(min, max);
  }
  s.placed = false;
  s.inCompound = false;
  s.body = nullptr;
}

// Puts a collider with a built shape into the world, either as a child of its body's compound or
// as an object of its own. The caller must have removed any earlier placement.
void PhysicsWorld::PlaceCollider(ColliderState& s, Collider* c, Rigidbody* rb, bool inCompound) {
  s.tag = PhysicsTag{};
  s.tag.collider = c;
  s.tag.attached = rb;
  s.tag.layer = c->gameObject()->layer();
  s.tag.trigger = c->isTrigger();
  s.body = rb;
  s.placed = true;
  if (inCompound) {
    s.inCompound = true;
    DetachFromBody(*rb->state_);  // rebuilt with this collider later in the sync
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(s.shape.bullet());
  object->setUserPointer(&s.tag);
  // Only a trigger gets here with a body, since solids join the compound. It is kinematic because
  // it follows the transform and isn't simulated.
  int flags = rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (s.tag.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setFriction(kFriction);
  btTransform pose = ShapeWorldTransform(*c, s.shape);
  object->setWorldTransform(pose);
  object->setInterpolationWorldTransform(pose);
  // Static solids rest like Bullet's static bodies, so sleeping bodies on
  // them cost nothing; triggers and riders stay awake to keep reporting.
  if (!rb && !s.tag.trigger)
    object->setActivationState(ISLAND_SLEEPING);
  else
    object->forceActivationState(DISABLE_DEACTIVATION);
  // The tag is complete by now, as it must be: the pair filter reads it when adding the object
  // forms new pairs.
  world_->addCollisionObject(object.get());
  s.lastPosition = c->transform()->position();
  s.lastRotation = c->transform()->rotation();
  s.object = std::move(object);
  if (!rb && !s.tag.trigger) {
    btVector3 min, max;
    s.object->getCollisionShape()->getAabb(pose, min, max);
    // A solid that appears may overlap or support sleeping bodies, which wouldn't notice it by
    // themselves.
    WakeBodiesNear(min, max);
  }
}

void PhysicsWorld::UpdateOwnObjectPose(ColliderState& s, Collider* c) {
  const Transform* t = c->transform();
  Vector3 pos = t->position();
  Quaternion rot = t->rotation();
  // An exact comparison is enough, because the stored values were read from this same transform.
  // Colliders that stay put cost no more than this.
  if (pos == s.lastPosition && rot == s.lastRotation) return;
  btCollisionObject& object = *s.object;
  btVector3 oldMin, oldMax, newMin, newMax;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), oldMin, oldMax);
  btTransform pose = ShapeWorldTransform(*c, s.shape);
  object.setWorldTransform(pose);
  object.setInterpolationWorldTransform(pose);
  world_->updateSingleAabb(&object);
  s.lastPosition = pos;
  s.lastRotation = rot;
  if (!s.body && !s.tag.trigger) {
    // A static collider moved: bodies resting on it (or now in its way) wake up.
    object.getCollisionShape()->getAabb(pose, newMin, newMax);
    // The region covers both the old and the new box. For a collider that went from x 0..1 to
    // 3..4, bodies anywhere in 0..4 along x may wake.
    newMin.setMin(oldMin);
    newMax.setMax(oldMax);
    WakeBodiesNear(newMin, newMax);
  }
}

void PhysicsWorld::WakeBodiesNear(const btVector3& min, const btVector3& max) {
  WakeInBox wake;
  broadphase_->aabbTest(min, max, wake);
}

// --- rigid bodies ---

void PhysicsWorld::AddBodyToWorld(BodyState& b) {
  // The inWorld flag guards against adding a body twice, which Bullet doesn't allow.
  if (b.inWorld) return;
  world_->addRigidBody(b.body.get());
  b.inWorld = true;
  ApplyBodySettings(b.owner);  // adding resets the gravity
}

void PhysicsWorld::RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  btVector3 min, max;
  b.body->getAabb(min, max);
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
  WakeBodiesNear(min, max);  // what rested on it
}

void PhysicsWorld::ApplyBodySettings(Rigidbody* rb) {
  BodyState& b = *rb->state_;
  btRigidBody& body = *b.body;
  // Bullet multiplies velocity by (1 - damping) to the power of the step time, so this choice
  // gives exp(-drag * time) whatever the step length. With drag 1 the damping is about 0.632, and
  // a step of 0.02 s keeps about 98% of the speed.
  body.setDamping(1.0f - std::exp(-rb->drag()), 1.0f - std::exp(-rb->angularDrag()));
  RigidbodyConstraints c = rb->constraints();
  // A factor of 0 cancels motion along a frozen axis and 1 leaves it alone.
  auto free = [&](RigidbodyConstraints flag) { return HasConstraint(c, flag) ? 0.0f : 1.0f; };
  body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                 free(RigidbodyConstraints::FreezePositionY),
                                 free(RigidbodyConstraints::FreezePositionZ)));
  body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                  free(RigidbodyConstraints::FreezeRotationY),
                                  free(RigidbodyConstraints::FreezeRotationZ)));
  body.setSleepingThresholds(kSleepLinear, kSleepAngular);
  body.setFriction(kFriction);
  body.setRestitution(0.0f);
  if (rb->useGravity() && !b.kinematic) {
    // The flag decides whether Bullet hands the world's gravity to this body by itself. Without
    // gravity both steps are needed: the flag stops later updates and the zero removes the value
    // already held.
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity_));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

// Builds the body's compound, centre of mass, mass and pose afresh from the colliders marked as
// placed in it. The Bullet body object is reused, so a non-kinematic body keeps its velocity.
void PhysicsWorld::RebuildBody(Rigidbody* rb) {
  BodyState& b = *rb->state_;
  RemoveBodyFromWorld(b);
  b.body->setCollisionShape(&b.empty);
  b.compound.reset();
  b.children.clear();

  Transform* t = rb->transform();
  btTransform bodyPose = ToBt(t->position(), t->rotation());
  btTransform toBody = bodyPose.inverse();
  for (Collider* c : colliders_) {
    ColliderState& s = *c->state_;
    if (s.placed && s.inCompound && s.body == rb) {
      b.children.push_back(c);
      // Relative to the body's transform, not to its centre of mass; the shift is applied when the
      // child is added.
      s.localInBody = toBody * ShapeWorldTransform(*c, s.shape);
    }
  }

  // The centre of mass: as set, or the volume-weighted centre of the shapes.
  Vector3 com(0.0f);
  if (rb->customCenterOfMass_) {
    com = *rb->customCenterOfMass_;
  } else if (!b.children.empty()) {
    Vector3 weighted(0.0f);
    float total = 0.0f;
    for (Collider* c : b.children) {
      const ColliderShape& shape = c->state_->shape;
      Vector3 centre = FromBt(c->state_->localInBody * ToBt(shape.massCenter));
      // Larger shapes pull the centre towards themselves: volume 1 at x = 0 and volume 3 at x = 4
      // give x = 3. Negative volumes count as 0.
      float w = std::max(shape.volume, 0.0f);
      weighted += centre * w;
      total += w;
    }
    // Without a usable total volume, the centre is the plain average of the shapes' centres, which
    // also avoids a division by zero.
    if (total > 0.0f && std::isfinite(total)) {
      com = weighted / total;
    } else {
      for (Collider* c : b.children) com += FromBt(c->state_->localInBody * ToBt(c->state_->shape.massCenter));
      com /= static_cast<float>(b.children.size());
    }
  }
  b.com = com;
  // Bullet takes a body's origin as its centre of mass, so the children move the opposite way:
  // with the centre at y = 1, a child at y = 1 ends up at 0.
  btTransform shift(btQuaternion::getIdentity(), ToBt(-com));

  if (!b.children.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (Collider* c : b.children) b.compound->addChildShape(shift * c->state_->localInBody, c->state_->shape.bullet());
    b.body->setCollisionShape(b.compound.get());
  }

  b.kinematic = rb->isKinematic();
  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  if (b.kinematic) {
    // Mass 0 tells Bullet that forces and contacts can't move the body.
    b.body->setMassProps(0.0f, btVector3(0, 0, 0));
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    float m = rb->mass();
    btVector3 inertia(m / 6.0f, m / 6.0f, m / 6.0f);
    // A single child with no turn of its own can use its shape's own formula. Bullet's compound
    // works from the bounding box instead: for a sphere of radius 1 and mass 5 that means about
    // 3.3 and not 2.
    if (b.children.size() == 1 && Near(btTransform(b.compound->getChildTransform(0).getBasis()),
                                       btTransform::getIdentity())) {
      b.children[0]->state_->shape.bullet()->calculateLocalInertia(m, inertia);
    } else if (b.compound) {
      b.compound->calculateLocalInertia(m, inertia);
    }
    // Falls back to the unit cube's inertia when a shape yields infinity or NaN, which would spoil
    // every later step.
    if (!Finite(inertia)) inertia = btVector3(m, m, m) / 6.0f;
    b.body->setMassProps(m, inertia);
    // The body was kinematic before and would never sleep again. The forced call is needed because
    // setActivationState won't leave this state.
    if (b.body->getActivationState() == DISABLE_DEACTIVATION) b.body->forceActivationState(ACTIVE_TAG);
  }
  b.body->updateInertiaTensor();

  btTransform comPose = bodyPose * btTransform(btQuaternion::getIdentity(), ToBt(com));
  b.body->setWorldTransform(comPose);
  // A kinematic body keeps its old interpolation pose, because Bullet works out its velocity from
  // the way between that pose and the new target.
  if (!b.kinematic) b.body->setInterpolationWorldTransform(comPose);
  b.motion.target = comPose;
  // Remembers the transform that the body now matches, so SyncBodyPose doesn't take the rebuild
  // for a move by game code.
  b.writtenPosition = t->position();
  b.writtenRotation = t->rotation();
  b.tag.layer = rb->gameObject()->layer();
  b.structureDirty = false;
  AddBodyToWorld(b);
  b.body->activate(true);
}

void PhysicsWorld::UpdateChildPoses(Rigidbody* rb) {
  BodyState& b = *rb->state_;
  if (!b.compound) return;
  Transform* t = rb->transform();
  btTransform toBody = ToBt(t->position(), t->rotation()).inverse();
  btTransform shift(btQuaternion::getIdentity(), ToBt(-b.com));
  bool changed = false;
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    ColliderState& s = *b.children[i]->state_;
    btTransform local = toBody * ShapeWorldTransform(*b.children[i], s.shape);
    // Recomputing the local pose as the body travels brings small rounding errors. Within the
    // tolerance the child is left alone, so a moving body doesn't refresh its compound each time.
    if (Near(local, s.localInBody)) continue;
    s.localInBody = local;
    // The false puts off the bounds, which are then recalculated once after the loop and not for
    // each child.
    b.compound->updateChildTransform(static_cast<int>(i), shift * local, false);
    changed = true;
  }
  if (changed) {
    b.compound->recalculateLocalAabb();
    if (b.inWorld) world_->updateSingleAabb(b.body.get());
  }
}

void PhysicsWorld::SyncBodyPose(Rigidbody* rb, bool forStep) {
  BodyState& b = *rb->state_;
  Transform* t = rb->transform();
  Vector3 pos = t->position();
  Quaternion rot = t->rotation();
  btTransform comShift(btQuaternion::getIdentity(), ToBt(b.com));
  // Requested moves are used up only by a step. A sync for a query leaves them waiting.
  bool pending = forStep && (b.movePosition || b.moveRotation);
  if (pending) {
    if (b.movePosition) pos = *b.movePosition;
    if (b.moveRotation) rot = *b.moveRotation;
    b.movePosition.reset();
    b.moveRotation.reset();
  }
  if (b.kinematic) {
    btTransform target = ToBt(pos, rot) * comShift;
    b.motion.target = target;
    // Tells WriteBack whether the transform has to follow. When game code moved the transform
    // itself, it is already where it should be.
    b.kinematicMoved = pending;
    // Queries see the body where its transform is; a step sweeps it there
    // from where the last step left it.
    if (!forStep && !Near(target, b.body->getWorldTransform())) {
      b.body->setWorldTransform(target);
      if (b.inWorld) world_->updateSingleAabb(b.body.get());
    }
    return;
  }
  // The transform still shows what was last written, so the simulation is in charge and the body
  // is left alone.
  if (!pending && pos == b.writtenPosition && rot == b.writtenRotation) return;
  // Moved by game code (or MovePosition): teleport, keeping the velocity.
  btTransform pose = ToBt(pos, rot) * comShift;
  b.body->setCenterOfMassTransform(pose);
  b.body->activate(true);
  if (b.inWorld) world_->updateSingleAabb(b.body.get());
  // A requested move came from outside the transform, so the transform has to be brought along.
  if (pending) t->SetPositionAndRotation(pos, rot);
  // Read back from the transform and not copied from pos, since setting a world pose can round it
  // and the next comparison is exact.
  b.writtenPosition = t->position();
  b.writtenRotation = t->rotation();
}

void PhysicsWorld::WriteBack(Rigidbody* rb) {
  BodyState& b = *rb->state_;
  if (!b.inWorld) return;
  Transform* t = rb->transform();
  // Undoes the shift to the centre of mass. With the centre at (0, 1, 0) and an unturned body at
  // (0, 3, 0), the transform goes to (0, 2, 0).
  btTransform comShift(btQuaternion::getIdentity(), ToBt(-b.com));
  if (b.kinematic) {
    if (!b.kinematicMoved) return;
    b.kinematicMoved = false;
    btTransform pose = b.motion.target * comShift;
    t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    b.writtenPosition = t->position();
    b.writtenRotation = t->rotation();
    return;
  }
  // A sleeping body hasn't moved, so its transform is still right.
  if (!b.body->isActive()) return;
  btTransform pose = b.body->getWorldTransform() * comShift;
  if (!Finite(pose.getOrigin()) || !Finite(b.body->getLinearVelocity())) {
    Debug::LogError("Rigidbody on '" + rb->gameObject()->name() +
                    "': the simulation gave a position that is not a finite number; the body is stopped");
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    // Returns the body to the last pose that reached the transform, which stays untouched here.
    b.body->setCenterOfMassTransform(ToBt(b.writtenPosition, b.writtenRotation) *
                                     btTransform(btQuaternion::getIdentity(), ToBt(b.com)));
    return;
  }
  t->SetPositionAndRotation(FromBt(pose.getOrigin()), glm::normalize(FromBt(pose.getRotation())));
  b.writtenPosition = t->position();
  b.writtenRotation = t->rotation();
  float maxSpin = rb->maxAngularVelocity();
  btVector3 w = b.body->getAngularVelocity();
  // Shortens the spin but keeps its axis: with a limit of 7 and a spin of 14, the vector is
  // halved.
  if (w.length2() > maxSpin * maxSpin) b.body->setAngularVelocity(w * (maxSpin / w.length()));
}

Vector3 PhysicsWorld::BodyVelocity(const Rigidbody* rb) const {
  if (!rb || !rb->state_) return Vector3(0.0f);
  const BodyState& b = *rb->state_;
  // For a simulated body this is the speed from before the step, because the solver has already
  // changed the current one in answering contacts.
  return b.kinematic ? FromBt(b.body->getLinearVelocity()) : b.preStepVelocity;
}

// --- sync and step ---

void PhysicsWorld::Sync(bool forStep) {
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    ColliderState& s = *c->state_;
    if (s.shapeDirty || c->transform()->lossyScale() != s.builtScale) RebuildShape(s, c);
    // A collider without a shape counts as having no body, so it ends up with no placement at all.
    Rigidbody* rb = s.hasShape ? c->attachedRigidbody() : nullptr;
    bool trigger = c->isTrigger();
    int layer = c->gameObject()->layer();
    bool blocked = false;
    if (s.hasShape && rb && !trigger && s.shape.concave && !rb->isKinematic()) {
      blocked = true;
      // Warns once per collider state, as Sync runs for every query and step.
      if (!s.warnedDynamicMesh) {
        s.warnedDynamicMesh = true;
        Debug::LogError("MeshCollider on '" + c->gameObject()->name() +
                        "': a non-convex mesh can't move with the non-kinematic rigid body on '" +
                        rb->gameObject()->name() + "'; make the collider convex or the body kinematic");
      }
    }
    // At most one of the two is true. A solid on a body joins the compound; a trigger, or a
    // collider without a body, gets its own object; a blocked mesh or a missing shape gets
    // neither.
    bool wantCompound = s.hasShape && rb && !trigger && !blocked;
    bool wantObject = s.hasShape && !wantCompound && !blocked;
    // Any difference takes the collider out, and the code below puts it back in the same pass.
    // Layer and trigger changes count too, because pairs are filtered only when they form.
    if (s.placed && (s.body != rb || s.inCompound != wantCompound || (s.object != nullptr) != wantObject ||
                     s.tag.trigger != trigger || s.tag.layer != layer))
      RemovePlacement(s);
    if (!s.placed && (wantCompound || wantObject))
      PlaceCollider(s, c, rb, wantCompound);
    else if (s.object)
      UpdateOwnObjectPose(s, c);
  }
  for (Rigidbody* rb : bodies_) {
    BodyState& b = *rb->state_;
    // Runs after all colliders are placed, so a body marked dirty by several of them is rebuilt
    // once.
    if (b.kinematic != rb->isKinematic() || b.tag.layer != rb->gameObject()->layer()) b.structureDirty = true;
    if (b.structureDirty)
      RebuildBody(rb);
    else
      UpdateChildPoses(rb);
    SyncBodyPose(rb, forStep);
  }
}

void PhysicsWorld::Step(float seconds) {
  // Refuses zero, negative and NaN times, and a step started from within a step.
  if (!(seconds > 0.0f) || stepping_) return;
  Sync(true);
  for (Rigidbody* rb : bodies_) {
    BodyState& b = *rb->state_;
    if (b.kinematic) continue;
    btRigidBody& body = *b.body;
    // Saved before the simulation changes it; BodyVelocity returns this value.
    b.preStepVelocity = FromBt(body.getLinearVelocity());
    if (b.angularAcceleration != Vector3(0.0f)) {
      // The acceleration becomes a change of spin for this step: 10 rad/s² over 0.02 s adds 0.2
      // rad/s. The angular factor drops the frozen axes, and the value is cleared so that it acts
      // once.
      body.setAngularVelocity(body.getAngularVelocity() +
                              ToBt(b.angularAcceleration * seconds) * body.getAngularFactor());
      b.angularAcceleration = Vector3(0.0f);
    }
  }
  stepping_ = true;
  // With 0 as the maximum number of substeps, Bullet takes exactly one step of the given length
  // and doesn't split or save up time.
  world_->stepSimulation(seconds, 0, seconds);
  stepping_ = false;
  for (Rigidbody* rb : bodies_) WriteBack(rb);
  // Bullet computed its boxes before it moved the bodies, so they are refreshed for whatever looks
  // at the broadphase next.
  world_->updateAabbs();
  std::map<PairKey, ContactRecord> current;
  CollectContacts(current);
  // Comes last, when all transforms have been written and stepping_ is off, so code that is
  // notified sees the finished step and may change bodies at once.
  SendNotices(current);
}

}  // namespace engine
