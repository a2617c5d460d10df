// The scene queries: Bullet's broadphase finds the candidate colliders, and
// each collider answers exactly for itself.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_math.h"

namespace engine {
namespace {

// Collects the objects whose boxes a ray or sweep crosses, and lets Bullet
// test none of them.
struct CollectRay : btCollisionWorld::RayResultCallback {
  // This is a plain pointer to the caller's list, so it must be set before the callback is handed
  // to Bullet. The collector never owns or clears the list.
  std::vector<const btCollisionObject*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return false;
  }
  // The base class demands this method, but needsCollision has turned every object away before a
  // result could be reported.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1.0f; }
};

struct CollectSweep : btCollisionWorld::ConvexResultCallback {
  std::vector<const btCollisionObject*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override { return 1.0f; }
};

struct CollectBox : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>* out = nullptr;
  // The broadphase has compared the boxes already, so whatever it passes in is recorded without a
  // finer check.
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// The nearest sweep hit, with the triangle it was on.
struct NearestSweep : btCollisionWorld::ClosestConvexResultCallback {
  // Stays at -1 when the nearest hit was on a shape that reports no triangle.
  int triangle = -1;
  NearestSweep(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Compared before the base call, because that call overwrites m_closestHitFraction with this
    // hit's fraction. A nearer hit without shape info puts the index back to -1, so a triangle
    // from a farther hit can't linger.
    if (r.m_hitFraction <= m_closestHitFraction)
      triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct AnyOverlap : btCollisionWorld::ContactResultCallback {
  bool overlapping = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet can also report points that are still apart, with a positive distance. A gap of 0.01
    // doesn't count, while touching (0) and penetrating (-0.02) do.
    if (cp.getDistance() <= 0.0f) overlapping = true;
    return 0.0f;
  }
};

const PhysicsTag* TagOf(const btCollisionObject* object) {
  return object ? static_cast<const PhysicsTag*>(object->getUserPointer()) : nullptr;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Equal distances compare as equivalent, so the stable sorts below leave such hits in the order
// SortedUnique gave them.
bool ByDistance(const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; }

}  // namespace

bool PhysicsWorld::Accepts(const Collider* c, int layerMask, QueryTriggerInteraction triggers) const {
  int layer = c->gameObject()->layer();
  // The range check comes first because shifting a 32-bit value by a negative amount or by 32 or
  // more is undefined. With the mask ~4, layer 2 finds a 0 bit and is refused, while layer 3 finds
  // a 1 and passes.
  if (layer < 0 || layer > 31 || ((static_cast<unsigned>(layerMask) >> layer) & 1u) == 0) return false;
  // The trigger setting has no say over solid colliders; once the layer passes, they are accepted.
  if (!c->isTrigger()) return true;
  switch (triggers) {
    case QueryTriggerInteraction::Ignore: return false;
    case QueryTriggerInteraction::Collide: return true;
    case QueryTriggerInteraction::UseGlobal: break;
  }
  return queriesHitTriggers;
}

// Bullet knows two kinds of object here. One belongs to a single collider; the other is a rigid
// body that stands for all the children of its compound. A body therefore brings in children that
// the query may miss, and each of them is tested by itself later.
void PhysicsWorld::CollidersOf(const btCollisionObject* object, std::vector<Collider*>& out) const {
  const PhysicsTag* tag = TagOf(object);
  if (!tag) return;
  if (tag->collider) {
    out.push_back(tag->collider);
  } else if (tag->body && tag->body->state_) {
    const auto& children = tag->body->state_->children;
    out.insert(out.end(), children.begin(), children.end());
  }
}

// Sorting by order fixes the sequence of the results and also puts repeated entries side by side,
// which std::unique needs to remove them. Repeats do occur: SphereCast gathers objects in two
// passes.
std::vector<Collider*> PhysicsWorld::SortedUnique(std::vector<Collider*> list) const {
  std::sort(list.begin(), list.end(),
            [](const Collider* a, const Collider* b) { return a->state_->order < b->state_->order; });
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

// Turns a possibly infinite maxDistance into a finite length, since Bullet needs a real end point.
// The direction must have length 1, so that t0 and t1 are distances. If the padded box ends at x =
// 11 and the ray starts at 0 along +x, an infinite cast gets length 11 and a cast of 5 keeps 5.
bool PhysicsWorld::ClipToWorld(const Vector3& origin, const Vector3& direction, float maxDistance, float grow,
                               float& length) const {
  if (colliders_.empty()) return false;
  btVector3 min, max;
  broadphase_->getBroadphaseAabb(min, max);
  Vector3 pad(grow + 1.0f);
  float t0, t1;
  if (!shape_math::RayAabb(origin, direction, FromBt(min) - pad, FromBt(max) + pad, t0, t1)) return false;
  // A negative t1 puts the whole box behind the origin; a t0 beyond maxDistance puts it out of
  // reach.
  if (t1 < 0.0f || t0 > maxDistance) return false;
  length = std::min(maxDistance, t1);
  return true;
}

// Sorts all the hits and takes the first, so it agrees with RaycastAll about which one is nearest.
// A null hit pointer is fine when only the answer matters.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
  std::vector<RaycastHit> hits = RaycastAll(origin, direction, maxDistance, layerMask, triggers);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  Vector3 dir = Vec3::Normalized(direction);
  // Written as a negated >= so that NaN is refused along with negative distances; infinity passes.
  if (!Finite(origin) || dir == Vec3::zero || !(maxDistance >= 0.0f)) return hits;
  // Must come before ClipToWorld, which reads the broadphase's bounds, and before any candidate's
  // shape is used.
  Sync();
  float length;
  if (!ClipToWorld(origin, dir, maxDistance, 0.0f, length)) return hits;
  std::vector<const btCollisionObject*> objects;
  CollectRay collect;
  collect.out = &objects;
  // The clipped length serves only to find candidates. The exact test below gets the caller's
  // maxDistance.
  world_->rayTest(ToBt(origin), ToBt(origin + dir * length), collect);
  std::vector<Collider*> candidates;
  for (const btCollisionObject* o : objects) CollidersOf(o, candidates);
  for (Collider* c : SortedUnique(std::move(candidates))) {
    if (!Accepts(c, layerMask, triggers)) continue;
    RaycastHit h;
    if (!c->RayTest(c->state_->shape, origin, dir, maxDistance, h)) continue;
    FillHitOwner(c, h);
    hits.push_back(h);
  }
  std::stable_sort(hits.begin(), hits.end(), ByDistance);
  return hits;
}

std::vector<RaycastHit> PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                                                 bool all) {
  std::vector<RaycastHit> hits;
  Vector3 dir = Vec3::Normalized(direction);
  if (!Finite(origin) || dir == Vec3::zero || !(maxDistance >= 0.0f) || !std::isfinite(radius)) return hits;
  // A sphere without size is a plain ray, and that path also fills in its hits in the ray's own
  // way.
  if (radius <= 0.0f) {
    hits = RaycastAll(origin, dir, maxDistance, layerMask, triggers);
    if (!all && hits.size() > 1) hits.resize(1);
    return hits;
  }
  Sync();
  float length;
  // The box grows by the radius because the sphere's centre can pass outside the bounds while its
  // surface still touches something inside.
  if (!ClipToWorld(origin, dir, maxDistance, radius, length)) return hits;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  std::vector<const btCollisionObject*> objects;
  CollectSweep collect;
  collect.out = &objects;
  world_->convexSweepTest(&sphere, from, to, collect, 0.0f);
  // Overlaps at the start count too (the sweep's box misses nothing there).
  CollectBox around;
  around.out = &objects;
  // Objects found by both passes are in the list twice here; SortedUnique drops the repeats.
  broadphase_->aabbTest(ToBt(origin - Vector3(radius)), ToBt(origin + Vector3(radius)), around);
  std::vector<Collider*> candidates;
  for (const btCollisionObject* o : objects) CollidersOf(o, candidates);
  for (Collider* c : SortedUnique(std::move(candidates))) {
    if (!Accepts(c, layerMask, triggers)) continue;
    const ColliderState& s = *c->state_;
    RaycastHit h;
    // Initial overlap is settled before the sweep, so that a collider the sphere starts in gets
    // the fixed values below and not whatever a sweep from inside it would give.
    if (c->OverlapsSphere(s.shape, origin, radius)) {
      if (!all) continue;  // the nearest-hit cast skips what it starts in
      h.distance = 0.0f;
      h.point = Vector3(0.0f);
      h.normal = -dir;
      FillHitOwner(c, h);
      hits.push_back(h);
      continue;
    }
    // A placed collider without an object of its own sits in a body's compound, so the body stands
    // in as the owner. The shape and pose passed to the sweep are still the collider's own, which
    // keeps its siblings out of the result.
    btCollisionObject* owner = s.object ? s.object.get() : s.body->state_->body.get();
    NearestSweep result(from.getOrigin(), to.getOrigin());
    btCollisionWorld::objectQuerySingle(&sphere, from, to, owner, s.shape.bullet(),
                                        ShapeWorldTransform(*c, s.shape), result, 0.0f);
    if (!result.hasHit()) continue;
    // The fraction refers to the clipped sweep, not to maxDistance: 0.25 of a length of 8 is a
    // distance of 2.
    h.distance = result.m_closestHitFraction * length;
    if (h.distance > maxDistance) continue;
    h.point = FromBt(result.m_hitPointWorld);
    h.normal = Vec3::Normalized(FromBt(result.m_hitNormalWorld));
    // Makes the normal face against the sweep, whichever side of a triangle was struck.
    if (glm::dot(h.normal, dir) > 0.0f) h.normal = -h.normal;
    // The last corner of the triangle must lie inside the index list: triangle 4 reads entries 12
    // to 14, so at least 15 are needed.
    if (s.shape.concave && result.triangle >= 0 &&
        static_cast<std::size_t>(result.triangle) * 3 + 2 < s.shape.indices.size()) {
      // The hit point is in world space, so the corners have to be taken there too before the
      // weights are worked out.
      Matrix4x4 toWorld = c->transform()->localToWorldMatrix();
      const int* tri = &s.shape.indices[static_cast<std::size_t>(result.triangle) * 3];
      Vector3 w0(toWorld * Vector4(s.shape.vertices[tri[0]], 1.0f));
      Vector3 w1(toWorld * Vector4(s.shape.vertices[tri[1]], 1.0f));
      Vector3 w2(toWorld * Vector4(s.shape.vertices[tri[2]], 1.0f));
      h.triangleIndex = result.triangle;
      h.barycentricCoordinate = shape_math::Barycentric(h.point, w0, w1, w2);
      if (!s.shape.uv.empty()) {
        const Vector3& b = h.barycentricCoordinate;
        // Blends the corners' coordinates by the weights: with (0.5, 0.25, 0.25) the first corner
        // counts for half.
        h.textureCoord = s.shape.uv[tri[0]] * b.x + s.shape.uv[tri[1]] * b.y + s.shape.uv[tri[2]] * b.z;
      }
    }
    FillHitOwner(c, h);
    hits.push_back(h);
  }
  std::stable_sort(hits.begin(), hits.end(), ByDistance);
  if (!all && hits.size() > 1) hits.resize(1);
  return hits;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  // Refuses NaN, negative and infinite radii. Zero is allowed and asks what contains or touches
  // the point.
  if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return out;
  Sync();
  std::vector<const btCollisionObject*> objects;
  CollectBox collect;
  collect.out = &objects;
  broadphase_->aabbTest(ToBt(center - Vector3(radius)), ToBt(center + Vector3(radius)), collect);
  std::vector<Collider*> candidates;
  for (const btCollisionObject* o : objects) CollidersOf(o, candidates);
  for (Collider* c : SortedUnique(std::move(candidates)))
    if (Accepts(c, layerMask, triggers) && c->OverlapsSphere(c->state_->shape, center, radius)) out.push_back(c);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& rotation, int layerMask,
                                                QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  // The sign of an extent doesn't matter: (-1, 2, 1) asks for the same box as (1, 2, 1).
  Vector3 half = glm::abs(halfExtents);
  if (!Finite(center) || !Finite(half)) return out;
  Sync();
  btBoxShape box(ToBt(half));
  btCollisionObject query;
  query.setCollisionShape(&box);
  query.setWorldTransform(ToBt(center, glm::normalize(rotation)));
  btVector3 min, max;
  // The upright box around a turned one is larger than its half extents say: turned 45 degrees
  // about y, a half size of 1 reaches about 1.41 along x and z. Using the extents directly would
  // lose candidates at the corners.
  box.getAabb(query.getWorldTransform(), min, max);
  std::vector<const btCollisionObject*> objects;
  CollectBox collect;
  collect.out = &objects;
  broadphase_->aabbTest(min, max, collect);
  std::vector<Collider*> candidates;
  for (const btCollisionObject* o : objects) CollidersOf(o, candidates);
  for (Collider* c : SortedUnique(std::move(candidates))) {
    if (!Accepts(c, layerMask, triggers)) continue;
    const ColliderState& s = *c->state_;
    // The scratch object wears each candidate's own shape in turn, so a child of a compound is
    // tested alone and not as part of its body.
    scratch_.setCollisionShape(s.shape.bullet());
    scratch_.setWorldTransform(ShapeWorldTransform(*c, s.shape));
    AnyOverlap overlap;
    world_->contactPairTest(&query, &scratch_, overlap);
    if (overlap.overlapping) out.push_back(c);
  }
  // The scratch object outlives this call but the shapes belong to their colliders, so no pointer
  // to one is kept.
  scratch_.setCollisionShape(nullptr);
  return out;
}

}  // namespace engine
