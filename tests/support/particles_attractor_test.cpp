// The particle attractor: the pull factor by age and list order, the arrival
// and crossing removals, the reports of dropped particles, switching itself
// off, and local-space emitters.

#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "support/effects/particles_attractor.h"
#include "testing/test_world.h"

using engine::Particle;
using engine::Vector3;
using Nivo::Effects::ParticlesAttractor;

namespace {

class ParticlesAttractorTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    frameSeconds = 0.1;
    engine::Time::UseSimulatedClock(frameSeconds);
    emitter = StillEmitter("Coins");
    auto* target = engine::GameObject::Create("Counter");
    target->SetActive(false);
    attractor = target->AddComponent<ParticlesAttractor>();
    attractor->emitter = emitter;
    attractor->attractorPosition = Vector3{10.0f, 0.0f, 0.0f};
    attractor->minDist = 0.5f;
    target->SetActive(true);
    attractor->OnParticleKilled.Add([this](Particle p) { killed.push_back(p); }, attractor);
  }

  // An emitter that stays still: its particles are the test's to place.
  static engine::ParticleSystem* StillEmitter(const char* name) {
    auto* go = engine::GameObject::Create(name);
    go->SetActive(false);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->emission.enabled = false;
    ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    go->SetActive(true);
    return ps;
  }

  // A particle at x, `age` seconds into a 10-second life.
  static Particle At(float x, float age = 5.0f) {
    Particle p;
    p.position = Vector3{x, 0.0f, 0.0f};
    p.startLifetime = 10.0f;
    p.remainingLifetime = 10.0f - age;
    return p;
  }
  void Set(const std::vector<Particle>& list) { emitter->SetParticles(list, static_cast<int>(list.size())); }
  std::vector<Particle> Live() const {
    std::vector<Particle> out;
    emitter->GetParticles(out);
    return out;
  }

  engine::ParticleSystem* emitter = nullptr;
  ParticlesAttractor* attractor = nullptr;
  std::vector<Particle> killed;
};

TEST_F(ParticlesAttractorTest, LaterParticlesStartLaterAndOlderOnesMoveFaster) {
  attractor->orderLifetimeFactor = 0.1f;
  // All four are 25% into their life: index i starts pulling above 10 * i %.
  Set({At(0, 2.5f), At(0, 2.5f), At(0, 2.5f), At(0, 2.5f)});
  Step();
  std::vector<Particle> live = Live();
  ASSERT_EQ(live.size(), 4u);
  EXPECT_NEAR(live[0].position.x, 0.1f * 0.25f, 1e-5f);
  EXPECT_NEAR(live[1].position.x, 0.1f * 0.15f, 1e-5f);
  EXPECT_NEAR(live[2].position.x, 0.1f * 0.05f, 1e-5f);
  EXPECT_EQ(live[3].position.x, 0.0f);
  // A curve maps the factor to a speed.
  attractor->orderLifetimeFactor = 0.0f;
  attractor->attractionCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 40.0f);
  Set({At(0, 5.0f)});
  Step();
  EXPECT_NEAR(Live()[0].position.x, 0.1f * 20.0f, 1e-4f);
}

TEST_F(ParticlesAttractorTest, AParticleAtMinDistArrivesAndOneJustOutsideMoves) {
  // Dead ones go too, reported as they were.
  Particle dead = At(3.0f);
  dead.remainingLifetime = 0.0f;
  Set({At(9.5f), At(9.4f), dead});
  Step();
  ASSERT_EQ(killed.size(), 2u);
  EXPECT_EQ(killed[0].position.x, 9.5f);
  EXPECT_EQ(killed[1].position.x, 3.0f);
  ASSERT_EQ(Live().size(), 1u);
  EXPECT_GT(Live()[0].position.x, 9.4f);
}

TEST_F(ParticlesAttractorTest, AFastParticleCrossingTheTargetIsRemovedOnceOrComesBack) {
  attractor->attractionCurve = engine::AnimationCurve::Linear(0.0f, 100.0f, 1.0f, 100.0f);  // 10 units a frame
  Set({At(5.0f)});
  Step();
  ASSERT_EQ(Live().size(), 1u);
  EXPECT_NEAR(Live()[0].position.x, 15.0f, 1e-4f);  // passed the target
  Step();
  EXPECT_NEAR(Live()[0].position.x, 5.0f, 1e-4f);  // pulled back from the other side
  attractor->killIfCrossAttractor = true;
  Step();
  EXPECT_TRUE(Live().empty());
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_NEAR(killed[0].position.x, 15.0f, 1e-4f);  // its moved position
  Step();
  EXPECT_EQ(killed.size(), 1u);
}

TEST_F(ParticlesAttractorTest, DroppedParticlesAreReportedFirstWithZeroRecordsLocalBeforeGlobal) {
  std::vector<std::string> order;
  attractor->OnParticleKilled.Add([&](Particle p) { order.push_back(p.startLifetime == 0 ? "local:0" : "local"); },
                                  attractor);
  ParticlesAttractor::OnGlobalParticleKilled.Add([&](Particle) { order.push_back("global"); }, attractor);
  Set({At(0), At(1), At(2), At(3), At(4)});
  Step();
  Set({At(9.8f), At(1)});  // the emitter dropped three; one of the rest has arrived
  Step();
  const std::vector<std::string> expected = {"local:0", "global", "local:0", "global", "local:0",
                                             "global",  "local",  "global"};
  EXPECT_EQ(order, expected);
  // A new emitter starts its count again: no zero reports for the old one.
  attractor->emitter = StillEmitter("Other");
  order.clear();
  Step();
  EXPECT_TRUE(order.empty());
}

TEST_F(ParticlesAttractorTest, AutoDisableWaitsForTheStartDelayAndReleasesTheEmitter) {
  attractor->autoDisable = true;
  emitter->main.startDelay = 0.5f;
  emitter->emission.enabled = true;
  emitter->emission.rateOverTime = 0.0f;
  emitter->Play();
  EXPECT_EQ(ParticlesAttractor::GetNumActive(), 1);
  Step(2);  // 0.2 s in: nothing emitted yet, but the delay has not passed
  EXPECT_TRUE(attractor->enabled());
  Step(5);
  EXPECT_FALSE(attractor->enabled());
  EXPECT_FALSE(attractor->emitter);
  EXPECT_EQ(ParticlesAttractor::GetNumActive(), 0);
}

TEST_F(ParticlesAttractorTest, ALocalSpaceEmitterUnderAMovedParentConvergesOnTheWorldTarget) {
  auto* parent = engine::GameObject::Create("Parent");
  parent->transform()->set_position(Vector3{0.0f, 5.0f, 0.0f});
  parent->transform()->set_rotation(engine::Quat::Euler(0.0f, 90.0f, 0.0f));
  emitter->transform()->SetParent(parent->transform(), false);
  emitter->main.simulationSpace = engine::ParticleSystemSimulationSpace::Local;
  attractor->attractionCurve = engine::AnimationCurve::Linear(0.0f, 4.0f, 1.0f, 4.0f);  // 0.4 units a frame
  Set({At(0)});
  for (int i = 0; i < 60 && killed.empty(); ++i) Step();
  ASSERT_EQ(killed.size(), 1u);
  const Vector3 world = emitter->transform()->TransformPoint(killed[0].position);
  EXPECT_LE(glm::length(world - Vector3{10.0f, 0.0f, 0.0f}), 0.5f + 1e-4f);
}

}  // namespace
