// ParticleCollisionMeshGenerator: makes the free brush's glitter stick.
// Wherever a particle of its emitter hits a paintable object with the
// expected tag it leaves a small mesh instance under the glitter root, and
// it keeps the number of instances there at most `maxSibling`.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

class ParticleCollisionMeshGenerator : public engine::Behaviour {
  ENGINE_COMPONENT(ParticleCollisionMeshGenerator)
  ENGINE_FIELDS(ParticleCollisionMeshGenerator, FIELD(colliderTag), FIELD(particleMeshPrefab), FIELD(normalOffset),
                FIELD(particleSys), FIELD(generatedMeshParent), FIELD(maxSibling))

 public:
  std::string colliderTag;
  engine::Ref<engine::GameObject> particleMeshPrefab;
  float normalOffset = 0.0f;
  engine::Ref<engine::ParticleSystem> particleSys;
  engine::Ref<engine::Transform> generatedMeshParent;
  int maxSibling = 1000;

  // Made on first use with room for 256 and reused.
  std::vector<engine::ParticleCollisionEvent> collisionEvents;

  void OnParticleCollision(engine::GameObject* other) override;

 private:
  // Takes the oldest instances out until at most maxSibling remain.
  void Trim();
};
