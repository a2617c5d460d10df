/*
 * Hands the five physics component classes to the type registry with one template call each, so
 * another component class would need its own call here before files could name it.
 */
#include "engine/physics/physics_types.h"

#include "engine/data/type_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

void RegisterPhysicsTypes() {
  TypeRegistry::RegisterComponent<Rigidbody>();
  TypeRegistry::RegisterComponent<BoxCollider>();
  TypeRegistry::RegisterComponent<SphereCollider>();
  TypeRegistry::RegisterComponent<CapsuleCollider>();
  TypeRegistry::RegisterComponent<MeshCollider>();
}

}  // namespace engine
