// RegisterPhysicsTypes: puts the physics components in the type registry so
// that scene and prefab files can name them.
#pragma once

namespace engine {

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and MeshCollider.
// Calling it again is harmless.
void RegisterPhysicsTypes();

}  // namespace engine
