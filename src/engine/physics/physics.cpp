/*
 * Forwards static physics calls to whatever world `PhysicsWorld::Current` returns at the time of
 * the call. Nothing is stored here, so a setting belongs to the world that was current when it was
 * set. The ray overloads unpack origin and direction and call the vector overloads, which reach
 * the world. Results pass through unchanged, except that a single sphere cast picks one hit from a
 * list.
 */
#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"

namespace engine {

Vector3 Physics::gravity() { return PhysicsWorld::Current().gravity(); }
void Physics::set_gravity(const Vector3& g) { PhysicsWorld::Current().SetGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Current().queriesHitTriggers; }
void Physics::set_queriesHitTriggers(bool hit) { PhysicsWorld::Current().queriesHitTriggers = hit; }
bool Physics::queriesHitBackfaces() { return PhysicsWorld::Current().queriesHitBackfaces; }
// `MeshCollider::RayTest` reads this flag from its world for each ray against a triangle mesh, so
// a change needs no rebuild.
void Physics::set_queriesHitBackfaces(bool hit) { PhysicsWorld::Current().queriesHitBackfaces = hit; }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsWorld::Current().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return PhysicsWorld::Current().LayersIgnored(layerA, layerB);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  // The world takes the hit as an optional pointer in last place, unlike the order of the
  // parameters here.
  return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // Null tells the world that the caller wants only a yes or no.
  return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // Passing `hit` as the third argument selects the overload that fills it; leaving it out selects
  // the yes-or-no one.
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  return PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  // The last argument is the only difference from `SphereCastAll`, which passes true. Both get a
  // list back.
  auto hits = PhysicsWorld::Current().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return false;
  // The first entry is the answer, so this depends on the world putting the wanted hit in front.
  // On a miss `hit` keeps its old contents.
  hit = hits.front();
  return true;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
  return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return PhysicsWorld::Current().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, true);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                               QueryTriggerInteraction triggers) {
  // The ray comes before the radius here, while the vector overload wants the radius between
  // origin and direction.
  return SphereCastAll(ray.origin, radius, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  // The result holds plain pointers, which do not keep the colliders alive; a caller that stores
  // them must allow for their destruction.
  return PhysicsWorld::Current().OverlapSphere(position, radius, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
  // The same holds for these pointers. The orientation is passed on as given, without being
  // normalized here.
  return PhysicsWorld::Current().OverlapBox(center, halfExtents, orientation, layerMask, triggers);
}

void Physics::SyncTransforms() { PhysicsWorld::Current().Sync(); }

}  // namespace engine
