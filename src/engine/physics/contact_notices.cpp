// The trigger and collision notices: after each step the touching pairs are
// read from Bullet's contact manifolds and compared with the previous step's.
#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_math.h"

namespace engine {
namespace {

// Bullet keeps the contact points of a pair a little beyond touching; closer
// than this counts as touching for the collision notices.
constexpr float kTouchDistance = 0.01f;

// The cast is unchecked, so a user pointer set on a collision object of this world must point to a
// `PhysicsTag`. A null object or an unset pointer gives null.
const PhysicsTag* TagOf(const btCollisionObject* object) {
  return object ? static_cast<const PhysicsTag*>(object->getUserPointer()) : nullptr;
}

// The objects that hear about a collider: its own and its rigid body's.
std::vector<GameObject*> Listeners(Collider* collider, Rigidbody* body) {
  std::vector<GameObject*> out;
  if (collider && collider->gameObject()) out.push_back(collider->gameObject());
  // A collider often sits on the same object as its body; without this comparison that object
  // would hear each notice twice.
  if (body && body->gameObject() && (out.empty() || body->gameObject() != out.front()))
    out.push_back(body->gameObject());
  return out;
}

template <class F>
void ForEachBehaviour(GameObject* go, F&& call) {
  if (!go || go->beingDestroyed() || !go->activeInHierarchy()) return;
  // The list is copied before the first call because a callback may add or remove components,
  // which would upset a walk over the live list. Activity is tested again before each call, so a
  // behaviour that deactivates its object silences the ones after it.
  std::vector<Ref<Component>> components;
  components.reserve(go->components().size());
  for (const auto& c : go->components()) components.emplace_back(c.get());
  for (const Ref<Component>& c : components) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (b && !b->beingDestroyed() && go->activeInHierarchy()) call(b);
  }
}

}  // namespace

Collider* PhysicsWorld::ResolveContactCollider(const btCollisionObject* object, int childIndex,
                                               const btVector3& point) const {
  const PhysicsTag* tag = TagOf(object);
  if (!tag) return nullptr;
  // A tag that names a collider answers at once. A tag that names only a body stands for a shape
  // made of several children, and the child has to be worked out from the index or the point.
  if (tag->collider) return tag->collider;
  if (!tag->body || !tag->body->state_) return nullptr;
  const std::vector<Collider*>& children = tag->body->state_->children;
  if (children.empty()) return nullptr;
  if (children.size() == 1) return children.front();
  if (childIndex >= 0 && childIndex < static_cast<int>(children.size()) &&
      !children[childIndex]->state_->shape.concave)
    return children[childIndex];
  // A mesh child reports its triangle instead: take the nearest child.
  Vector3 p = FromBt(point);
  Collider* best = children.front();
  // Distance is measured to each child's bounds, not to its surface, and a tie keeps the earlier
  // child because the comparison is strict.
  float bestDistance = best->ShapeBounds(best->state_->shape).SqrDistance(p);
  for (Collider* c : children) {
    float d = c->ShapeBounds(c->state_->shape).SqrDistance(p);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

// Merges the contact points of two colliders into one record, even when they come from several
// manifolds. The key puts the lower instance ID first, so a pair has the same key in every step
// and `SendNotices` can compare steps by key.
void PhysicsWorld::CollectContacts(std::map<PairKey, ContactRecord>& out) {
  int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    if (count == 0) continue;
    const PhysicsTag* t0 = TagOf(m->getBody0());
    const PhysicsTag* t1 = TagOf(m->getBody1());
    if (!t0 || !t1) continue;
    bool trigger = t0->trigger || t1->trigger;
    // A trigger pair must touch or overlap, while a solid pair may be up to 0.01 apart: at a
    // distance of 0.005 only the solid pair counts.
    float limit = trigger ? 0.0f : kTouchDistance;
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > limit) continue;
      Collider* c0 = ResolveContactCollider(m->getBody0(), p.m_index0, p.getPositionWorldOnA());
      Collider* c1 = ResolveContactCollider(m->getBody1(), p.m_index1, p.getPositionWorldOnB());
      if (!c0 || !c1 || c0 == c1) continue;
      // With IDs 9 and 4 the sides are swapped, so `a` is the collider with ID 4 and the key is
      // {4, 9}.
      bool swap = c0->GetInstanceID() > c1->GetInstanceID();
      Collider* a = swap ? c1 : c0;
      Collider* b = swap ? c0 : c1;
      auto [it, fresh] = out.try_emplace(PairKey{a->GetInstanceID(), b->GetInstanceID()});
      ContactRecord& r = it->second;
      // Bodies, velocities and the trigger flag come from the first point that counts; later
      // points of the pair only add contacts and impulse.
      if (fresh) {
        r.a = a;
        r.b = b;
        Rigidbody* bodyA = a->state_ ? a->state_->body : nullptr;
        Rigidbody* bodyB = b->state_ ? b->state_->body : nullptr;
        r.bodyA = bodyA;
        r.bodyB = bodyB;
        r.trigger = trigger;
        r.velocityA = BodyVelocity(bodyA);
        r.velocityB = BodyVelocity(bodyB);
      }
      if (r.trigger) continue;
      // Bullet's normal points from body 1 toward body 0.
      Vector3 n = FromBt(p.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
      // With the swap sign applied, the normal points from `b` toward `a` whichever order Bullet
      // used. `Send` relies on this when it flips the record for the other side.
      ContactPoint cp;
      cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      cp.normal = n;
      cp.separation = p.getDistance();
      cp.thisCollider = a;
      cp.otherCollider = b;
      r.contacts.push_back(cp);
      r.impulse += n * p.getAppliedImpulse();
    }
  }
}

void PhysicsWorld::SendNotices(std::map<PairKey, ContactRecord>& current) {
  // Callbacks may add, remove or query colliders, but only a step changes
  // these maps, so walking them while notices go out is safe.
  std::map<PairKey, ContactRecord> previous = std::move(touching_);
  touching_ = std::move(current);
  // Exits go out before the other notices. A pair found in both maps gets Stay, one found only in
  // the new map gets Enter.
  for (const auto& [key, record] : previous)
    if (!touching_.count(key)) Send(record, Phase::Exit);
  for (const auto& [key, record] : touching_) Send(record, previous.count(key) ? Phase::Stay : Phase::Enter);
}

void PhysicsWorld::Send(const ContactRecord& r, Phase phase) {
  if (r.trigger) {
    auto notify = [phase](Collider* self, Rigidbody* body, Collider* other) {
      if (!self || !other) return;
      for (GameObject* go : Listeners(self, body))
        ForEachBehaviour(go, [&](Behaviour* b) {
          if (phase == Phase::Enter)
            b->OnTriggerEnter(other);
          else if (phase == Phase::Stay)
            b->OnTriggerStay(other);
          else
            b->OnTriggerExit(other);
        });
    };
    notify(r.a.get(), r.bodyA.get(), r.b.get());
    // The references are read again for the second side, so one that became null during the first
    // side's callbacks cancels this notice.
    notify(r.b.get(), r.bodyB.get(), r.a.get());
    return;
  }
  auto notify = [&](Collider* self, Rigidbody* body, Collider* other, Rigidbody* otherBody, bool flip) {
    if (!self || !other) return;
    Collision collision;
    collision.collider_ = other;
    collision.rigidbody_ = otherBody;
    collision.gameObject_ = otherBody ? otherBody->gameObject() : other->gameObject();
    collision.transform_ = otherBody ? otherBody->transform() : other->transform();
    // The record is stored from the side of `a`; `flip` turns it round for `b`. If this side moves
    // at 2 along x and the other at -3, the relative velocity is -5.
    Vector3 vThis = flip ? r.velocityB : r.velocityA;
    Vector3 vOther = flip ? r.velocityA : r.velocityB;
    collision.relativeVelocity_ = vOther - vThis;
    collision.impulse_ = flip ? -r.impulse : r.impulse;
    // An Exit carries no contact points, since those in its record describe the previous step.
    if (phase != Phase::Exit) {
      collision.contacts_ = r.contacts;
      // Only the copy in `collision` is turned round; the record itself stays as it was for later
      // notices.
      if (flip)
        for (ContactPoint& cp : collision.contacts_) {
          cp.normal = -cp.normal;
          std::swap(cp.thisCollider, cp.otherCollider);
        }
    }
    for (GameObject* go : Listeners(self, body))
      ForEachBehaviour(go, [&](Behaviour* b) {
        if (phase == Phase::Enter)
          b->OnCollisionEnter(collision);
        else if (phase == Phase::Stay)
          b->OnCollisionStay(collision);
        else
          b->OnCollisionExit(collision);
      });
  };
  notify(r.a.get(), r.bodyA.get(), r.b.get(), r.bodyB.get(), false);
  notify(r.b.get(), r.bodyB.get(), r.a.get(), r.bodyA.get(), true);
}

}  // namespace engine
