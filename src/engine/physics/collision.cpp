/*
 * Turns the references a collision holds into plain pointers, here where the full types are
 * included, since the header just declares their names.
 */
#include "engine/physics/collision.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider* Collision::collider() const { return collider_.get(); }
Rigidbody* Collision::rigidbody() const { return rigidbody_.get(); }
GameObject* Collision::gameObject() const { return gameObject_.get(); }
Transform* Collision::transform() const { return transform_.get(); }

}  // namespace engine
