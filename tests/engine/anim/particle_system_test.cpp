#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/render_fixture.h"
#include "engine/render/renderer.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

// Counts the collision notices an object gets, and what the system reported.
class HitCounter : public Behaviour {
  ENGINE_COMPONENT(HitCounter)
 public:
  void OnParticleCollision(GameObject* other) override {
    ++notices;
    last = other;
    if (auto* ps = other ? other->GetComponent<ParticleSystem>() : nullptr)
      events += ps->GetCollisionEvents(gameObject(), scratch);
  }
  int notices = 0;
  int events = 0;
  GameObject* last = nullptr;
  std::vector<ParticleCollisionEvent> scratch;
};

class Particles : public testing_support::TestWorld {
 protected:
  // A stopped system at the origin with no emission of its own, one-second
  // life, no speed; the test sets what it needs and plays.
  ParticleSystem* Make(const char* name = "Sparks") {
    GameObject* go = GameObject::Create(name);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->main.startLifetime = 1.0f;
    ps->main.startSpeed = 0.0f;
    ps->main.duration = 1.0f;
    ps->emission.rateOverTime = 0.0f;
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 7;
    return ps;
  }
};

TEST_F(Particles, BurstsAndRatesEmitTheirCounts) {
  ParticleSystem* burst = Make("Burst");
  burst->emission.SetBursts({ParticleSystem::Burst(0.0f, 50.0f)});
  burst->main.loop = false;
  burst->Play();
  Step();
  EXPECT_EQ(burst->particleCount(), 50);
  Step(10);
  EXPECT_EQ(burst->particleCount(), 50) << "a burst fires once";

  ParticleSystem* cycles = Make("Cycles");
  cycles->emission.SetBursts({ParticleSystem::Burst(0.1f, 4.0f, 3, 0.2f)});
  cycles->main.duration = 2.0f;
  cycles->main.loop = false;
  cycles->Play();
  StepFrames(5, 0.05);  // t = 0.25: the first cycle only
  EXPECT_EQ(cycles->particleCount(), 4);
  StepFrames(10, 0.05);  // t = 0.75: all three (lifetime 1 s keeps them)
  EXPECT_EQ(cycles->particleCount(), 12);

  ParticleSystem* rate = Make("Rate");
  rate->emission.rateOverTime = 20.0f;
  rate->main.startLifetime = 5.0f;
  rate->main.duration = 5.0f;
  rate->Play();
  StepFrames(60, 1.0 / 60.0);
  EXPECT_EQ(rate->particleCount(), 20);
  StepFrames(30, 1.0 / 60.0);
  EXPECT_EQ(rate->particleCount(), 30);
}

TEST_F(Particles, LifetimesEndOnTimeAndTheStopActionRuns) {
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 0.5f;
  ps->main.duration = 0.1f;
  ps->main.loop = false;
  ps->main.stopAction = ParticleSystemStopAction::Callback;
  ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 5.0f)});
  int stopped = 0;
  ps->OnParticleSystemStopped.Add([&](ParticleSystem*) { ++stopped; });
  ps->Play();
  StepFrames(4, 0.1);  // born at 0, aged 0.4 s
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting()) << "a non-looping system stops emitting after its duration";
  StepFrames(1, 0.09);  // 0.49 s
  EXPECT_EQ(ps->particleCount(), 5);
  StepFrames(1, 0.02);  // 0.51 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(stopped, 1);
  Step(3);
  EXPECT_EQ(stopped, 1);
}

TEST_F(Particles, PlaybackStates) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 60.0f;
  ps->Play();
  Step(10);
  const int live = ps->particleCount();
  EXPECT_GT(live, 0);
  ps->Pause();
  EXPECT_TRUE(ps->isPaused());
  EXPECT_FALSE(ps->isPlaying());
  std::vector<Particle> before;
  ps->GetParticles(before);
  Step(10);
  std::vector<Particle> after;
  ps->GetParticles(after);
  EXPECT_EQ(after[0].remainingLifetime, before[0].remainingLifetime) << "paused particles stay frozen";
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  ps->Stop();  // keeps the live ones
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), live);
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
  ps->Emit(3);  // works while stopped
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, GetAndSetParticlesRoundTrip) {
  ParticleSystem* ps = Make();
  ps->main.maxParticles = 4;
  ps->Emit(3);
  std::vector<Particle> list;
  ASSERT_EQ(ps->GetParticles(list), 3);
  list[1].position = Vector3(1, 2, 3);
  list[1].velocity = Vector3(0, 5, 0);
  list[1].remainingLifetime = 0.25f;
  list[1].startLifetime = 2.0f;
  list[1].startSize = 0.5f;
  list[1].startColor = Color(1, 0, 0, 0.5f);
  list[1].rotation = 30.0f;
  list[1].randomSeed = 99;
  ps->SetParticles(list, 2);  // drops the third
  std::vector<Particle> back(8);
  ASSERT_EQ(ps->GetParticles(back), 2);
  EXPECT_EQ(back[1].position, Vector3(1, 2, 3));
  EXPECT_EQ(back[1].velocity, Vector3(0, 5, 0));
  EXPECT_EQ(back[1].remainingLifetime, 0.25f);
  EXPECT_EQ(back[1].startLifetime, 2.0f);
  EXPECT_EQ(back[1].startSize, 0.5f);
  EXPECT_EQ(back[1].startColor.r, 1.0f);
  EXPECT_EQ(back[1].startColor.a, 0.5f);
  EXPECT_EQ(back[1].rotation, 30.0f);
  EXPECT_EQ(back[1].randomSeed, 99u);
  std::vector<Particle> many(10, list[0]);
  ps->SetParticles(many, 10);
  EXPECT_EQ(ps->particleCount(), 4) << "clamped to the maximum";
  ps->main.maxParticles = 4;
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
  auto run = [&](std::uint32_t seed) {
    ParticleSystem* ps = Make();
    ps->randomSeed = seed;
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->main.startSpeed = MinMaxCurve(1.0f, 4.0f);
    ps->main.startSize = MinMaxCurve(0.1f, 0.3f);
    ps->noise.enabled = true;
    ps->emission.rateOverTime = 30.0f;
    ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 10.0f)});
    ps->Play();
    Step(20);
    std::vector<Particle> out;
    ps->GetParticles(out);
    Object::DestroyImmediate(ps->gameObject());
    return out;
  };
  auto a = run(11), b = run(11), c = run(12);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 10u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].startSize, b[i].startSize);
    EXPECT_EQ(a[i].randomSeed, b[i].randomSeed);
  }
  EXPECT_NE(a[0].position, c[0].position);
  // Simulate in one call lands where stepping does.
  ParticleSystem* ps = Make();
  ps->randomSeed = 11;
  ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 3.0f)});
  ps->main.startSpeed = 2.0f;
  ps->Simulate(0.5f);
  EXPECT_TRUE(ps->isPaused());
  EXPECT_EQ(ps->particleCount(), 3);
  std::vector<Particle> sim;
  ps->GetParticles(sim);
  EXPECT_NEAR(sim[0].remainingLifetime, 0.5f, 1e-4);
}

TEST_F(Particles, BouncesOnAPlaneWithOneNoticePerHit) {
  Physics::set_gravity(Vector3(0, -10, 0));
  GameObject* floor = GameObject::Create("Floor");
  floor->transform()->set_position(Vector3(0, 0, 0));
  auto* floorHits = floor->AddComponent<HitCounter>();
  ParticleSystem* ps = Make();
  auto* selfHits = ps->gameObject()->AddComponent<HitCounter>();
  ps->transform()->set_position(Vector3(0, 1, 0));
  ps->main.startLifetime = 10.0f;
  ps->main.startSize = 0.0f;
  ps->main.gravityModifier = 1.0f;
  ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
  ps->shape.enabled = false;
  ps->collision.enabled = true;
  ps->collision.SetPlane(0, floor->transform());
  ps->collision.bounce = 1.0f;
  ps->collision.sendCollisionMessages = true;
  ps->Emit(1);
  ps->Play();
  // Falls 1 m in about 0.45 s, bounces back up to about the same height.
  StepFrames(30, 1.0 / 60.0);
  EXPECT_EQ(floorHits->notices, 1);
  EXPECT_EQ(floorHits->events, 1);
  EXPECT_EQ(floorHits->last, ps->gameObject());
  EXPECT_EQ(selfHits->notices, 1);
  EXPECT_EQ(selfHits->last, floor);
  std::vector<Particle> p;
  ps->GetParticles(p);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_GE(p[0].position.y, 0.0f);
  EXPECT_GT(p[0].velocity.y, 0.0f) << "it bounced up";
  StepFrames(60, 1.0 / 60.0);  // comes down again once
  EXPECT_EQ(floorHits->notices, 2);
}

TEST_F(Particles, CollidesWithThePhysicsWorldAndLosesLifetime) {
  Physics::set_gravity(Vector3(0, 0, 0));
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->set_position(Vector3(0, 0, 2));
  wall->AddComponent<BoxCollider>()->set_size(Vector3(4, 4, 0.2f));
  auto* hits = wall->AddComponent<HitCounter>();
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 4.0f;
  ps->main.startSize = 0.0f;
  ps->main.startSpeed = 5.0f;
  ps->shape.shapeType = ParticleSystemShapeType::Cone;
  ps->shape.angle = 0.0f;
  ps->shape.radius = 0.0f;
  ps->collision.enabled = true;
  ps->collision.type = ParticleSystemCollisionType::World;
  ps->collision.bounce = 0.5f;
  ps->collision.lifetimeLoss = 0.25f;
  ps->collision.sendCollisionMessages = true;
  ps->Emit(1);
  ps->Play();
  StepFrames(30, 1.0 / 60.0);  // reaches the wall at ~0.38 s
  EXPECT_EQ(hits->notices, 1);
  std::vector<Particle> p;
  ps->GetParticles(p);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_LT(p[0].position.z, 2.0f);
  EXPECT_NEAR(p[0].velocity.z, -2.5f, 1e-3);
  EXPECT_NEAR(p[0].remainingLifetime, 4.0f - 0.5f - 1.0f, 1e-3);
}

TEST_F(Particles, SubEmittersFireOnDeath) {
  ParticleSystem* sparks = Make("Sparks");
  sparks->main.simulationSpace = ParticleSystemSimulationSpace::World;
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 0.2f;
  ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 3.0f)});
  ps->subEmitters.enabled = true;
  ps->subEmitters.AddSubEmitter(sparks, ParticleSystemSubEmitterType::Death, 4);
  ps->Play();
  StepFrames(3, 0.05);
  EXPECT_EQ(ps->particleCount(), 3);
  EXPECT_EQ(sparks->particleCount(), 0);
  StepFrames(2, 0.05);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(sparks->particleCount(), 12);
  EXPECT_TRUE(sparks->isPlaying()) << "the sub-emitter ages what it was given";
}

TEST_F(Particles, BadSettingsAreLoggedOnceAndMakeNothing) {
  struct Case {
    const char* name;
    void (*spoil)(ParticleSystem*);
    const char* message;
  };
  const Case cases[] = {
      {"rate", [](ParticleSystem* p) { p->emission.rateOverTime = std::numeric_limits<float>::infinity(); },
       "an emission rate or burst count is negative or not finite"},
      {"negative rate", [](ParticleSystem* p) { p->emission.rateOverTime = -5.0f; },
       "an emission rate or burst count is negative or not finite"},
      {"lifetime", [](ParticleSystem* p) { p->main.startLifetime = -1.0f; }, "the start lifetime is negative"},
      {"size", [](ParticleSystem* p) { p->main.startSize = std::numeric_limits<float>::quiet_NaN(); },
       "the start size is negative or not finite"},
      {"max", [](ParticleSystem* p) { p->main.maxParticles = 0; }, "the maximum particle count is 0 or less"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::ClearCaptured();
    ParticleSystem* ps = Make(c.name);
    ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 5.0f)});
    ps->gameObject()->AddComponent<ParticleSystemRenderer>();
    c.spoil(ps);
    ps->Play();
    Step(5);
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, c.message)) << CapturedText();
    Object::DestroyImmediate(ps->gameObject());
  }
}

TEST_F(Particles, RendererWithoutMaterialOrSheetTextureDrawsNothing) {
  ParticleSystem* ps = Make();
  auto* r = ps->gameObject()->AddComponent<ParticleSystemRenderer>();
  ps->Emit(2);
  RenderGeometry g;
  EXPECT_TRUE(r->GetRenderGeometry(g));
  EXPECT_EQ(g.mesh->positions.size(), 8u);
  r->set_sharedMaterial(nullptr);
  EXPECT_FALSE(r->GetRenderGeometry(g));
  EXPECT_FALSE(r->GetRenderGeometry(g));
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "the particle material is missing; nothing is drawn"));
  r->set_sharedMaterial(ParticleSystemRenderer::DefaultMaterial());
  ps->textureSheetAnimation.enabled = true;
  ps->textureSheetAnimation.numTilesX = 2;
  EXPECT_FALSE(r->GetRenderGeometry(g));
  EXPECT_TRUE(Logged(LogLevel::Error, "the texture sheet animation has no texture in the material"));
}

}  // namespace


namespace {

using ParticleDrawing = engine::testing_render::RenderTest;

TEST_F(ParticleDrawing, BillboardsAreSortedBackToFront) {
  PixelCamera()->gameObject()->set_tag("MainCamera");
  GameObject* go = GameObject::Create("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  go->AddComponent<ParticleSystemRenderer>();
  Particle near, far;
  near.position = Vector3(0, 0, -1);
  near.startColor = Color(1, 0, 0, 1);
  near.startSize = 10.0f;
  near.remainingLifetime = near.startLifetime = 5.0f;
  far = near;
  far.position = Vector3(2, 0, 1);
  far.startColor = Color(0, 0, 1, 1);
  ps->SetParticles(std::vector<Particle>{near, far}, 2);  // the far one last
  Step();
  Color32 mid = ScreenPixel(33, 31);
  EXPECT_EQ(mid.r, 255);
  EXPECT_EQ(mid.b, 0);
  EXPECT_EQ(ScreenPixel(31 + 6, 31).b, 255) << "the far one shows beside the near one";
  EXPECT_EQ(ScreenPixel(31 + 9, 31).b, 0) << "a size-10 quad";
}

}  // namespace
