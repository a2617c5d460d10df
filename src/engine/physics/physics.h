// Physics: the scene queries (raycasts, sphere casts, overlaps) and the
// world settings (gravity, which layer pairs collide, whether queries see
// triggers and back faces) of the current engine World's physics world.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/math/quaternion.h"
#include "engine/core/math/ray.h"
#include "engine/core/math/vector.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal = 0,  // as Physics::queriesHitTriggers says
  Ignore = 1,
  Collide = 2,
};

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  // Every layer but "Ignore Raycast": what casts see unless told otherwise.
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = ~0;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // --- settings (reset with the World) ---
  static Vector3 gravity();
  static void set_gravity(const Vector3& g);
  static bool queriesHitTriggers();
  static void set_queriesHitTriggers(bool hit);
  // Whether casts hit the back faces of mesh colliders' triangles (off by default).
  static bool queriesHitBackfaces();
  static void set_queriesHitBackfaces(bool hit);
  // Colliders on layers a and b stop (or start again) touching each other.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // --- rays: the nearest hit ---
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider on the ray, one hit each, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // --- sphere casts: a sphere swept along a ray ---
  // The nearest hit; colliders the sphere already overlaps at the start are skipped.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Infinity,
                         int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider the sphere meets, nearest first. Colliders it overlaps at
  // the start come first with distance 0, point zero and the normal against
  // the direction.
  static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = Infinity,
                                               int layerMask = DefaultRaycastLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // --- overlaps (colliders in creation order) ---
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                                           int layerMask = AllLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Brings the physics world up to date with the transforms now (queries do
  // this by themselves).
  static void SyncTransforms();
};

}  // namespace engine
