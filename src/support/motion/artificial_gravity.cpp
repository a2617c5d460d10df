/*
 * Awake looks up the body once, and FixedUpdate applies gravity as a force, so heavier bodies
 * accelerate less.
 */
#include "support/motion/artificial_gravity.h"

#include "engine/core/game_object.h"

void ArtificialGravity::Awake() { rbody = GetComponent<engine::Rigidbody>(); }

void ArtificialGravity::FixedUpdate() {
  engine::Rigidbody* body = rbody.get();
  if (!body || body->IsSleeping() || body->isKinematic()) return;
  body->AddForce(gravity, engine::ForceMode::Force);
}
