/*
 * Checks that a particle system can be created by its type name, filled from JSON and played with
 * those settings. The registry supplies both the component and the field table that the reader
 * writes through. The object stays inactive until the fields are read, because the system starts
 * playing as it wakes.
 */
#include "engine/anim/anim_types.h"

#include <gtest/gtest.h>

#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/core/game_object.h"
#include "engine/data/json_io.h"
#include "engine/data/type_registry.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class AnimTypes : public testing_support::TestWorld {};

// A scene file sets a particle system's modules, bursts included, and the
// system then plays as set.
TEST_F(AnimTypes, ParticleSystemsComeFromFiles) {
  RegisterAnimTypes();
  ASSERT_NE(TypeRegistry::Find("ParticleSystemRenderer"), nullptr);
  // The entry is the only link to the concrete type: it creates the component, lists its fields
  // and finds the object that those fields belong to.
  const RegisteredType* entry = TypeRegistry::Find("ParticleSystem");
  ASSERT_NE(entry, nullptr);
  GameObject* go = GameObject::Create("Coins");
  go->SetActive(false);  // read before it wakes, as a scene load does
  auto* ps = static_cast<ParticleSystem*>(go->AddComponent(entry->CreateComponent()));
  Json json;
  ASSERT_TRUE(ParseJson(std::string_view(R"({
    "main": {"duration": 1, "loop": false, "maxParticles": 30, "simulationSpace": "World",
             "startLifetime": {"mode": "TwoConstants", "constantMin": 2, "constantMax": 3},
             "startSpeed": {"constantMax": 0}},
    "emission": {"rateOverTime": {"constantMax": 0}, "bursts": [{"time": 0, "count": {"constantMax": 40}}]},
    "shape": {"shapeType": "Sphere", "radius": 0.5},
    "useAutoRandomSeed": false, "randomSeed": 9})"),
                        "coins.json", &json));
  ReadContext ctx("coins.json");
  // fieldsOwner turns the component into the pointer that the field table expects, so the two must
  // come from the same entry.
  ASSERT_TRUE(ReadFields(json, *entry->fields, entry->fieldsOwner(ps), ctx, "ParticleSystem"));
  EXPECT_EQ(ps->main.simulationSpace, ParticleSystemSimulationSpace::World);
  EXPECT_EQ(ps->emission.burstCount(), 1);
  EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Sphere);
  go->SetActive(true);  // plays on awake
  EXPECT_TRUE(ps->isPlaying());
  Step();
  // The emission rate is 0, so the burst is the only source of particles and the count shows the
  // cap alone.
  EXPECT_EQ(ps->particleCount(), 30) << "the burst of 40 is held to the maximum";
  std::vector<Particle> p;
  ps->GetParticles(p);
  // The lifetime is given as two constants, 2 and 3, so each particle draws its own value between
  // them.
  for (const Particle& q : p) {
    EXPECT_GE(q.startLifetime, 2.0f);
    EXPECT_LE(q.startLifetime, 3.0f);
  }
}

}  // namespace
