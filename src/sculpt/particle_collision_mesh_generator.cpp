/*
 * Turns particle hits on tagged, paintable objects into small mesh instances under one parent. The
 * engine's collision callback reads the hit events, places an instance per event and then calls
 * Trim, so the cap is applied inside the loop and not once at its end. Child order under the
 * parent serves as age: the first child is taken as the oldest.
 */
#include "sculpt/particle_collision_mesh_generator.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/paint/paint_target.h"

using engine::Vector3;

void ParticleCollisionMeshGenerator::OnParticleCollision(engine::GameObject* other) {
  if (!particleSys || !other) return;
  if (collisionEvents.capacity() < 256) collisionEvents.reserve(256);
  const int n = particleSys->GetCollisionEvents(other, collisionEvents);
  if (n <= 0) return;
  if (!other->CompareTag(colliderTag) || !engine::PaintTarget::FindOn(other) || !particleMeshPrefab) return;
  const engine::MinMaxCurve& size = particleSys->main.startSize;
  // Per-particle size is not looked up, so instances from one call share a scale; with two
  // constants 0.1 and 0.3 they get 0.3.
  const float sizeMultiplier =
      size.mode == engine::ParticleSystemCurveMode::Constant || size.mode == engine::ParticleSystemCurveMode::TwoConstants
          ? size.constantMax
          : size.curveMultiplier;
  // Bounded by the vector's size as well as the reported count, so a larger count cannot index
  // past the end.
  for (int i = 0; i < n && i < static_cast<int>(collisionEvents.size()); ++i) {
    const engine::ParticleCollisionEvent& e = collisionEvents[static_cast<std::size_t>(i)];
    engine::GameObject* mesh = engine::Instantiate(particleMeshPrefab.get(), generatedMeshParent.get(), false);
    if (!mesh) continue;
    engine::Transform* t = mesh->transform();
    t->set_position(e.intersection + e.normal * normalOffset);
    t->set_localScale(Vector3(1.0f) * sizeMultiplier);
    const int a = engine::Random::Range(160, 200);
    const int b = engine::Random::Range(-20, 20);
    const int c = engine::Random::Range(0, 180);
    t->set_localEulerAngles(Vector3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)));
    Trim();
  }
}

void ParticleCollisionMeshGenerator::Trim() {
  engine::Transform* parent = generatedMeshParent.get();
  // Without a parent there is no child list to count, so no limit applies.
  if (!parent) return;
  // Destruction waits for the end of the frame, so the oldest child is taken
  // out of the parent first; several hits in one frame then each remove one.
  while (parent->childCount() > maxSibling && parent->childCount() > 0) {
    engine::Transform* oldest = parent->GetChild(0);
    engine::GameObject* go = oldest->gameObject();
    go->SetActive(false);
    oldest->SetParent(nullptr, false);
    engine::Object::Destroy(go);
  }
}
