/*
 * Builds small particle systems in a test world, moves time on by chosen steps and checks the
 * particles, notices and geometry that result. Tests other than the pixel one start from Make,
 * which hands back an empty, stopped system; the test then sets module fields and either calls
 * Emit for an exact number of particles or Play to let bursts and rates run. Time reaches a
 * playing system through Step or StepFrames, and its state is read back with GetParticles.
 * Expected values are worked out by hand from elapsed time, so size, shape or gravity is zeroed or
 * switched off where it would blur an exact figure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/math/matrix.h"
#include "engine/core/world.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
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
  // Both sides of a hit are notified. On the struck object, other is the system's object, so its
  // events against this object are added up; on the system's own object, other is the thing hit,
  // which has no ParticleSystem, and events stays as it was.
  void OnParticleCollision(GameObject* other) override {
    ++notices;
    last = other;
    if (auto* ps = other ? other->GetComponent<ParticleSystem>() : nullptr)
      events += ps->GetCollisionEvents(gameObject(), scratch);
  }
  int notices = 0;
  int events = 0;
  GameObject* last = nullptr;
  // Buffer for the event query; only the returned count is used.
  std::vector<ParticleCollisionEvent> scratch;
};

class Particles : public testing_support::TestWorld {
 protected:
  // A stopped system at the origin with no emission of its own, one-second
  // life, no speed; the test sets what it needs and plays.
  ParticleSystem* Make(const char* name = "Sparks") {
    // Stopping with a clear comes before the settings, so nothing emitted under the default values
    // is left to upset a count. Random draws repeat from run to run because the automatic seed is
    // off and the seed is fixed at 7.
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
  // These steps must stay within the one-second life, or the burst would die and the count would
  // fall for another reason.
  Step(10);
  EXPECT_EQ(burst->particleCount(), 50) << "a burst fires once";

  ParticleSystem* cycles = Make("Cycles");
  // Time 0.1, count 4, three cycles 0.2 s apart: it fires at 0.1, 0.3 and 0.5. At 0.25 that makes
  // 4 particles, and at 0.75 it makes 12, the oldest being 0.65 s old.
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
  // A five-second life keeps deaths out of the count: 20 per second gives 20 after 60 frames and
  // 30 after another half second.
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
  // The duration is shorter than the life, so emission ends at 0.1 s while the particles last
  // until 0.5 s. The system must count as playing, but not emitting, in between.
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
  // The two short steps straddle the 0.5 s life: all five are alive at 0.49 s and gone at 0.51 s.
  StepFrames(1, 0.09);  // 0.49 s
  EXPECT_EQ(ps->particleCount(), 5);
  StepFrames(1, 0.02);  // 0.51 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(stopped, 1);
  // Further steps on the stopped system must not raise the callback again.
  Step(3);
  EXPECT_EQ(stopped, 1);
}

TEST_F(Particles, PlaybackStates) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 60.0f;
  ps->Play();
  Step(10);
  // This count is compared again after Pause, Play and the first Stop; no step of playing time
  // runs between, so it must not change.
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
  // With no arguments, Stop only ends emission. The system goes on playing so that the live
  // particles can age, unlike the clearing stop below, which leaves it stopped at once.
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
  // Room for four lets the three particles in now and makes the two overfill checks at the end
  // bite.
  ps->main.maxParticles = 4;
  ps->Emit(3);
  std::vector<Particle> list;
  ASSERT_EQ(ps->GetParticles(list), 3);
  // Each field is given a value of its own, so one that is dropped or mixed up on the way back is
  // noticed.
  list[1].position = Vector3(1, 2, 3);
  list[1].velocity = Vector3(0, 5, 0);
  list[1].remainingLifetime = 0.25f;
  list[1].startLifetime = 2.0f;
  list[1].startSize = 0.5f;
  list[1].startColor = Color(1, 0, 0, 0.5f);
  list[1].rotation = 30.0f;
  list[1].randomSeed = 99;
  ps->SetParticles(list, 2);  // drops the third
  // The list starts longer than the answer, so the number of valid entries has to come from the
  // return value.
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
  // All four places are already taken, so none of the five requested particles can be added.
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
  // Builds a system with many random draws (sphere position, speed, size and noise), plays it for
  // 20 steps and returns its particles. The object is destroyed before returning, so runs do not
  // pile up in the world.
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
  // The burst alone gives 10, so more than 10 proves that particles emitted by rate are being
  // compared too.
  ASSERT_GT(a.size(), 10u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].startSize, b[i].startSize);
    EXPECT_EQ(a[i].randomSeed, b[i].randomSeed);
  }
  // A different seed must change the outcome; otherwise the matches above could come from a seed
  // that is ignored.
  EXPECT_NE(a[0].position, c[0].position);
  // Simulate in one call lands where stepping does.
  ParticleSystem* ps = Make();
  ps->randomSeed = 11;
  ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 3.0f)});
  ps->main.startSpeed = MinMaxCurve(1.0f, 2.0f);
  // The multiplier becomes the upper end and the lower end keeps its ratio: 1 to 2 is scaled by 4
  // / 2 = 2 and becomes 2 to 4.
  ps->main.set_startSpeedMultiplier(4.0f);  // scales both ends
  EXPECT_EQ(ps->main.startSpeed.constantMin, 2.0f);
  // Simulate advances the system without any world step and leaves it paused. The burst at time 0
  // has then used 0.5 s of its one-second life.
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
  // The system's own object listens as well, to check that it is told about the floor while the
  // floor is told about the system.
  auto* selfHits = ps->gameObject()->AddComponent<HitCounter>();
  ps->transform()->set_position(Vector3(0, 1, 0));
  ps->main.startLifetime = 10.0f;
  // With no size the particle touches the plane with its centre, so the fall is exactly 1 m. The
  // disabled shape makes it start right at the system's position.
  ps->main.startSize = 0.0f;
  ps->main.gravityModifier = 1.0f;
  ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
  ps->shape.enabled = false;
  ps->collision.enabled = true;
  ps->collision.SetPlane(0, floor->transform());
  // Full bounce keeps the speed, so the particle climbs back to about 1 m and the time of the next
  // hit can be predicted.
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
  // Up and down again takes another 0.894 s, which puts the second hit near 1.34 s. The total is
  // now 1.5 s, and a third hit would not come before about 2.24 s.
  StepFrames(60, 1.0 / 60.0);  // comes down again once
  EXPECT_EQ(floorHits->notices, 2);
}

TEST_F(Particles, CollidesWithThePhysicsWorldAndLosesLifetime) {
  Physics::set_gravity(Vector3(0, 0, 0));
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->set_position(Vector3(0, 0, 2));
  // The wall is 0.2 thick around z = 2, so its near face is at 1.9 and a particle at speed 5 meets
  // it after 0.38 s, within the 30 frames below.
  wall->AddComponent<BoxCollider>()->set_size(Vector3(4, 4, 0.2f));
  auto* hits = wall->AddComponent<HitCounter>();
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 4.0f;
  ps->main.startSize = 0.0f;
  ps->main.startSpeed = 5.0f;
  ps->shape.shapeType = ParticleSystemShapeType::Cone;
  // Zero angle and radius shrink the cone to a single ray along +z, aimed at the middle of the
  // wall.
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
  // Half of the incoming speed of 5 comes back, with the sign turned.
  EXPECT_NEAR(p[0].velocity.z, -2.5f, 1e-3);
  // The loss is a share of the start lifetime, not of what remains: 0.25 x 4 = 1 s. With 0.5 s of
  // ageing that leaves 2.5 s.
  EXPECT_NEAR(p[0].remainingLifetime, 4.0f - 0.5f - 1.0f, 1e-3);
}

TEST_F(Particles, SubEmittersFireOnDeath) {
  ParticleSystem* sparks = Make("Sparks");
  // Sparks emits nothing of its own, so what it holds comes from the deaths of the other system's
  // particles.
  sparks->main.simulationSpace = ParticleSystemSimulationSpace::World;
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 0.2f;
  ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 3.0f)});
  ps->subEmitters.enabled = true;
  ps->subEmitters.AddSubEmitter(sparks, ParticleSystemSubEmitterType::Death, 4);
  ps->Play();
  // At 0.15 s all three parents are still inside their 0.2 s life; two more steps reach 0.25 s,
  // and three deaths at four sparks each make 12.
  StepFrames(3, 0.05);
  EXPECT_EQ(ps->particleCount(), 3);
  EXPECT_EQ(sparks->particleCount(), 0);
  StepFrames(2, 0.05);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(sparks->particleCount(), 12);
  EXPECT_TRUE(sparks->isPlaying()) << "the sub-emitter ages what it was given";

  // Two systems that spawn each other at birth stop after a few rounds.
  ParticleSystem* a = Make("A");
  ParticleSystem* b = Make("B");
  // Each birth in one system asks for a birth in the other, a chain without a natural end. The
  // single Emit must return, with the total held to six particles at most.
  a->subEmitters.enabled = b->subEmitters.enabled = true;
  a->subEmitters.AddSubEmitter(b, ParticleSystemSubEmitterType::Birth, 1);
  b->subEmitters.AddSubEmitter(a, ParticleSystemSubEmitterType::Birth, 1);
  a->Emit(1);
  EXPECT_LE(a->particleCount() + b->particleCount(), 6);
}

TEST_F(Particles, BadSettingsAreLoggedOnceAndMakeNothing) {
  // One broken setting and the error it must log. The lambdas capture nothing, so they convert to
  // plain function pointers.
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
    // The capture is emptied for each case, so the error count below belongs to this setting
    // alone.
    Log::ClearCaptured();
    ParticleSystem* ps = Make(c.name);
    ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 5.0f)});
    // A renderer is attached so that drawing runs on the spoiled system as well and must not add
    // an error of its own.
    ps->gameObject()->AddComponent<ParticleSystemRenderer>();
    c.spoil(ps);
    ps->Play();
    Step(5);
    // Play, five steps and a direct Emit all meet the bad value, yet together they may log only
    // one error and make no particle.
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
  // Two billboards with four corners each give eight vertices.
  EXPECT_EQ(g.mesh->positions.size(), 8u);
  r->set_sharedMaterial(nullptr);
  EXPECT_FALSE(r->GetRenderGeometry(g));
  // The second call fails in the same way but must stay silent, which the count of one error
  // checks.
  EXPECT_FALSE(r->GetRenderGeometry(g));
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "the particle material is missing; nothing is drawn"));
  // A material is put back first, so the next refusal can only come from the sheet: it is switched
  // on while the default material carries no texture.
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
  // Both particles have size 10 and overlap. The red one at z = -1 is nearer to the camera than
  // the blue one at z = 1, which sits 2 to the right.
  Particle near, far;
  near.position = Vector3(0, 0, -1);
  near.startColor = Color(1, 0, 0, 1);
  near.startSize = 10.0f;
  near.remainingLifetime = near.startLifetime = 5.0f;
  far = near;
  far.position = Vector3(2, 0, 1);
  far.startColor = Color(0, 0, 1, 1);
  // Drawn in list order, the blue particle would cover the red one; only sorting by depth leaves
  // red in the overlap.
  ps->SetParticles(std::vector<Particle>{near, far}, 2);  // the far one last
  Step();
  // At one pixel per unit the red quad reaches about 5 right of the middle and the blue one 2 + 5
  // = 7. So +2 lies in both, +6 in blue alone and +9 outside both.
  Color32 mid = ScreenPixel(33, 31);
  EXPECT_EQ(mid.r, 255);
  EXPECT_EQ(mid.b, 0);
  EXPECT_EQ(ScreenPixel(31 + 6, 31).b, 255) << "the far one shows beside the near one";
  EXPECT_EQ(ScreenPixel(31 + 9, 31).b, 0) << "a size-10 quad";
}

}  // namespace

namespace {

TEST_F(Particles, ShapesPlaceAndAimTheirParticles) {
  // A flat square from -1 to 1 at z = 0. Its normals are needed because particles born on a mesh
  // leave along them, which the mesh case checks as a direction of plus or minus z.
  Mesh* quad = World::Get().CreateAsset<Mesh>("quad");
  quad->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  quad->set_triangles(std::vector<int>{0, 1, 2, 0, 2, 3});
  quad->RecalculateNormals();
  struct Case {
    ParticleSystemShapeType type;
    // Tells whether a particle's place and direction suit the shape. The velocity is passed as
    // dir, which works because the start speed is 1 and makes it a unit vector.
    bool (*inside)(const Vector3& p, const Vector3& dir);
  };
  const Case cases[] = {
      {ParticleSystemShapeType::Sphere,
       [](const Vector3& p, const Vector3& d) { return glm::length(p) <= 2.0f + 1e-4f && glm::dot(p, d) >= -1e-4f; }},
      {ParticleSystemShapeType::Hemisphere,
       [](const Vector3& p, const Vector3& d) { return glm::length(p) <= 2.0f + 1e-4f && p.z >= -1e-4f && d.z >= -1e-4f; }},
      {ParticleSystemShapeType::Cone,
       [](const Vector3& p, const Vector3& d) {
         // 0.5236 is 30 degrees in radians, matching the shape angle set below: a direction within
         // the cone has z of at least cos 30, about 0.866. Birth places lie on the base disc of
         // radius 2.
         return std::fabs(p.z) < 1e-5f && std::hypot(p.x, p.y) <= 2.0f + 1e-4f && d.z >= std::cos(0.5236f) - 1e-4f;
       }},
      {ParticleSystemShapeType::Box,
       [](const Vector3& p, const Vector3& d) {
         // The box is a unit cube scaled by (3, 1, 1), so its half extents are 1.5, 0.5 and 0.5,
         // and every particle leaves along +z.
         return std::fabs(p.x) <= 1.5f && std::fabs(p.y) <= 0.5f && std::fabs(p.z) <= 0.5f && d.z > 0.999f;
       }},
      {ParticleSystemShapeType::Circle,
       [](const Vector3& p, const Vector3& d) {
         // Places and directions both stay in the plane of the circle, so z is zero for each.
         return std::fabs(p.z) < 1e-5f && glm::length(p) <= 2.0f + 1e-4f && std::fabs(d.z) < 1e-5f;
       }},
      {ParticleSystemShapeType::Edge,
       [](const Vector3& p, const Vector3& d) {
         // The radius serves as half the length of the edge, here -2 to 2 on x, and particles
         // leave along +y.
         return std::fabs(p.y) < 1e-5f && std::fabs(p.z) < 1e-5f && std::fabs(p.x) <= 2.0f && d.y > 0.999f;
       }},
      {ParticleSystemShapeType::Mesh,
       [](const Vector3& p, const Vector3& d) {
         return std::fabs(p.z) < 1e-5f && std::fabs(p.x) <= 1.0f + 1e-4f && std::fabs(p.y) <= 1.0f + 1e-4f &&
                std::fabs(std::fabs(d.z) - 1.0f) < 1e-4f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ParticleSystem* ps = Make();
    ps->main.startSpeed = 1.0f;
    ps->shape.shapeType = c.type;
    ps->shape.radius = 2.0f;
    ps->shape.angle = 30.0f;
    ps->shape.scale = c.type == ParticleSystemShapeType::Box ? Vector3(3, 1, 1) : Vector3(1);
    ps->shape.mesh = quad;
    // No step follows, so the particles are read exactly where they were born.
    ps->Emit(200);
    std::vector<Particle> out;
    ASSERT_EQ(ps->GetParticles(out), 200);
    // The bounds start inside out, so the first particle sets both corners.
    Vector3 lo(1e9f), hi(-1e9f);
    for (const Particle& p : out) {
      ASSERT_TRUE(c.inside(p.position, p.velocity)) << p.position.x << ", " << p.position.y << ", " << p.position.z;
      lo = glm::min(lo, p.position);
      hi = glm::max(hi, p.position);
    }
    // Particles all born at the centre would pass several of the inside checks; the size of the
    // bounds rules that out.
    EXPECT_GT(glm::length(hi - lo), 1.0f) << "spread over the shape, not piled on a point";
    Object::DestroyImmediate(ps->gameObject());
  }
}

TEST_F(Particles, OverLifetimeModulesAndTextureSheet) {
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 2.0f;
  ps->main.startSize = 2.0f;
  ps->shape.enabled = false;
  ps->colorOverLifetime.enabled = true;
  Gradient fade;
  // White fades to red while alpha falls from 1 to 0, so halfway through life both green and alpha
  // are 0.5.
  fade.SetKeys({{Color(1, 1, 1), 0.0f}, {Color(1, 0, 0), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  ps->colorOverLifetime.color = MinMaxGradient(fade);
  ps->sizeOverLifetime.enabled = true;
  // The curve falls from 1 to 0 and multiplies the start size: 2 x 0.5 = 1 at half life.
  ps->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
  ps->velocityOverLifetime.enabled = true;
  ps->velocityOverLifetime.x = 2.0f;
  ps->textureSheetAnimation.enabled = true;
  ps->textureSheetAnimation.numTilesX = 2;
  ps->textureSheetAnimation.numTilesY = 2;
  // Emitted before Play, the particle has age 0 for the first sheet check.
  ps->Emit(1);
  std::vector<Particle> p;
  ps->GetParticles(p);
  // The rectangle holds x, y, width and height with y counted from the bottom, so the top row of a
  // two-row sheet begins at 0.5.
  EXPECT_EQ(ps->GetTextureSheetRect(p[0]), Vector4(0.0f, 0.5f, 0.5f, 0.5f)) << "frame 0: the top left tile";
  ps->Play();
  StepFrames(10, 0.1);  // half its life
  ps->GetParticles(p);
  // One second at the module's x speed of 2 moves the particle 2 units; its start speed is zero.
  EXPECT_NEAR(p[0].position.x, 2.0f, 1e-4f);
  EXPECT_NEAR(ps->GetCurrentSize(p[0]), 1.0f, 1e-4f);
  Color c = ps->GetCurrentColor(p[0]);
  EXPECT_NEAR(c.a, 0.5f, 1e-4f);
  EXPECT_NEAR(c.g, 0.5f, 1e-4f);
  // Four tiles spread over the life give 0.5 x 4 = frame 2, the first tile of the second row.
  EXPECT_EQ(ps->GetTextureSheetRect(p[0]), Vector4(0.0f, 0.0f, 0.5f, 0.5f)) << "frame 2: the bottom left tile";
}

TEST_F(Particles, SimulationSpaceDelayPrewarmAndDistance) {
  // Local particles ride along with the system; world ones stay behind.
  ParticleSystem* local = Make("Local");
  ParticleSystem* world = Make("World");
  world->main.simulationSpace = ParticleSystemSimulationSpace::World;
  // Both particles are born while their system is at the origin, and only then does the system
  // move to x = 3. The matrix carries the local one along and leaves the world one at 0.
  for (ParticleSystem* ps : {local, world}) {
    ps->shape.enabled = false;
    ps->Emit(1);
    ps->transform()->set_position(Vector3(3, 0, 0));
  }
  std::vector<Particle> p;
  local->GetParticles(p);
  EXPECT_EQ(Mat4::MultiplyPoint3x4(local->SimulationToWorld(), p[0].position), Vector3(3, 0, 0));
  world->GetParticles(p);
  EXPECT_EQ(Mat4::MultiplyPoint3x4(world->SimulationToWorld(), p[0].position), Vector3(0, 0, 0));

  ParticleSystem* late = Make("Late");
  late->main.startDelay = 0.5f;
  late->emission.SetBursts({ParticleSystem::Burst(0.0f, 4.0f)});
  late->Play();
  // At 0.4 s the 0.5 s delay still holds back the burst set for time 0; at 0.6 s it has fired and
  // is well within its life.
  StepFrames(4, 0.1);
  EXPECT_EQ(late->particleCount(), 0);
  StepFrames(2, 0.1);
  EXPECT_EQ(late->particleCount(), 4);

  ParticleSystem* warm = Make("Warm");
  warm->main.prewarm = true;
  warm->emission.rateOverTime = 10.0f;
  warm->Play();
  // No step has run: Play itself must fill in the one-second loop, 10 per second for 1 s.
  EXPECT_EQ(warm->particleCount(), 10) << "a loop's worth already there";

  ParticleSystem* moving = Make("Moving");
  moving->emission.rateOverDistance = 5.0f;
  moving->main.simulationSpace = ParticleSystemSimulationSpace::World;
  moving->Play();
  // This step runs before the system moves, so the distance counted starts from the origin. Four
  // moves of one unit at five per unit then give 20.
  Step();
  for (int i = 1; i <= 4; ++i) {
    moving->transform()->set_position(Vector3(static_cast<float>(i), 0, 0));
    Step();
  }
  EXPECT_EQ(moving->particleCount(), 20) << "five per unit travelled";
}

}  // namespace

namespace {

TEST_F(Particles, StretchedMeshAndTrailGeometry) {
  // The stretched and billboard quads are turned towards a view, so the scene gets a main camera
  // looking along +z.
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->set_tag("MainCamera");
  camGo->transform()->set_position(Vector3(0, 0, -10));
  camGo->AddComponent<Camera>();
  ParticleSystem* ps = Make();
  ps->shape.enabled = false;
  ps->main.startSize = 1.0f;
  ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
  auto* r = ps->gameObject()->AddComponent<ParticleSystemRenderer>();
  // The start speed is zero, so the velocity is handed in with the emit call; both the stretching
  // and the trail depend on it.
  ParticleSystem::EmitParams up;
  up.set_velocity(Vector3(0, 4, 0));
  ps->Emit(up, 1);
  RenderGeometry g;

  r->renderMode = ParticleSystemRenderMode::Stretch;
  r->lengthScale = 2.0f;
  r->velocityScale = 0.5f;
  ASSERT_TRUE(r->GetRenderGeometry(g));
  Bounds b = g.worldBounds;
  // Length is size times length scale plus speed times velocity scale: 1 x 2 + 4 x 0.5 = 4. The
  // width keeps the plain size of 1.
  EXPECT_NEAR(b.size().y, 2.0f * 1.0f + 4.0f * 0.5f, 1e-4f) << "stretched along its velocity";
  EXPECT_NEAR(b.size().x, 1.0f, 1e-4f);

  Mesh* tri = World::Get().CreateAsset<Mesh>("tri");
  tri->set_vertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  tri->set_triangles(std::vector<int>{0, 1, 2});
  r->renderMode = ParticleSystemRenderMode::Mesh;
  r->mesh = tri;
  ASSERT_TRUE(r->GetRenderGeometry(g));
  // One particle draws one copy of the mesh, so the vertex and index counts equal those of the
  // triangle.
  EXPECT_EQ(g.mesh->positions.size(), 3u);
  EXPECT_EQ(g.mesh->subMeshes[0].size(), 3u);

  // Trails: points laid as the particle moves, drawn with the second material.
  r->renderMode = ParticleSystemRenderMode::Billboard;
  ps->trails.enabled = true;
  // At speed 4 the particle covers 0.2 in a 0.05 s step, more than this spacing, so every step
  // lays a point: five steps, five points.
  ps->trails.minVertexDistance = 0.1f;
  ps->trails.lifetime = 1.0f;
  r->set_trailMaterial(ParticleSystemRenderer::DefaultMaterial());
  ps->Play();
  StepFrames(5, 0.05);
  std::vector<Vector3> points;
  EXPECT_EQ(ps->GetTrailPoints(0, points), 5);
  EXPECT_GT(points.front().y, points.back().y) << "head first";
  ASSERT_TRUE(r->GetRenderGeometry(g));
  // The billboard fills the first submesh and the trail the second. Five points bound four
  // segments of two triangles, so 24 indices.
  ASSERT_EQ(g.mesh->subMeshes.size(), 2u);
  EXPECT_EQ(g.mesh->subMeshes[1].size(), 4u * 6u) << "a ribbon of four segments";
}

}  // namespace

namespace {

TEST_F(Particles, StopActionsRunWhenTheLastParticleIsGone) {
  for (ParticleSystemStopAction action : {ParticleSystemStopAction::Disable, ParticleSystemStopAction::Destroy}) {
    SCOPED_TRACE(static_cast<int>(action));
    ParticleSystem* ps = Make();
    // The handle turns false once the object is destroyed, which lets the last check tell
    // destroying from disabling.
    Ref<GameObject> go = ps->gameObject();
    ps->main.loop = false;
    ps->main.duration = 0.1f;
    ps->main.startLifetime = 0.2f;
    ps->main.stopAction = action;
    ps->emission.SetBursts({ParticleSystem::Burst(0.0f, 2.0f)});
    ps->Play();
    // At 0.1 s the duration is over but the 0.2 s particles are alive, so the action must still
    // wait. Four more steps reach 0.3 s, past their end.
    StepFrames(2, 0.05);
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->activeSelf()) << "not while particles live";
    StepFrames(4, 0.05);
    if (action == ParticleSystemStopAction::Disable) {
      ASSERT_TRUE(go);
      EXPECT_FALSE(go->activeSelf());
    } else {
      EXPECT_FALSE(go) << "destroyed";
    }
  }
}

TEST_F(Particles, NoiseDriftsParticlesAndCollisionsHonourLayersAndKillSpeed) {
  ParticleSystem* calm = Make("Calm");
  ParticleSystem* windy = Make("Windy");
  windy->noise.enabled = true;
  windy->noise.strength = 2.0f;
  for (ParticleSystem* ps : {calm, windy}) {
    ps->shape.enabled = false;
    ps->Emit(1);
    ps->Play();
  }
  Step(20);
  std::vector<Particle> p;
  calm->GetParticles(p);
  // The calm system is the control: with no speed and no noise its particle must not move at all,
  // so the drift of the other comes from the noise.
  EXPECT_EQ(p[0].position, Vector3(0.0f));
  windy->GetParticles(p);
  EXPECT_GT(glm::length(p[0].position), 0.01f);

  Physics::set_gravity(Vector3(0.0f));
  GameObject* wall = GameObject::Create("Wall");
  wall->set_layer(8);
  wall->transform()->set_position(Vector3(0, 0, 1));
  wall->AddComponent<BoxCollider>()->set_size(Vector3(4, 4, 0.2f));
  // Fires one particle along +z at the wall with the given layer mask and kill speed, and returns
  // what is left after 20 frames. The near face at 0.9 is reached after 0.18 s, well before the
  // 0.33 s end.
  auto shoot = [&](int mask, float killSpeed) {
    ParticleSystem* ps = Make("Shot");
    ps->main.startLifetime = 2.0f;
    ps->main.startSize = 0.0f;
    ps->main.startSpeed = 5.0f;
    ps->shape.angle = 0.0f;
    ps->shape.radius = 0.0f;
    ps->collision.enabled = true;
    ps->collision.type = ParticleSystemCollisionType::World;
    ps->collision.collidesWith = mask;
    ps->collision.bounce = 0.1f;
    ps->collision.minKillSpeed = killSpeed;
    ps->Emit(1);
    ps->Play();
    StepFrames(20, 1.0 / 60.0);
    std::vector<Particle> out;
    ps->GetParticles(out);
    return out;
  };
  // All layers but the wall's: unhindered, the particle gets to about 5 x 0.33 = 1.67, beyond the
  // wall at 1.
  auto through = shoot(~(1 << 8), 0.0f);
  ASSERT_EQ(through.size(), 1u);
  EXPECT_GT(through[0].position.z, 1.0f) << "a layer left out of the mask is passed through";
  auto bounced = shoot(1 << 8, 0.0f);
  ASSERT_EQ(bounced.size(), 1u);
  EXPECT_LT(bounced[0].velocity.z, 0.0f);
  // The bounce of 0.1 leaves a speed of 0.5, below the kill speed of 1, so the hit removes the
  // particle. The run before, with a kill speed of 0, kept it.
  EXPECT_TRUE(shoot(1 << 8, 1.0f).empty()) << "slower than the kill speed after the hit";
}

}  // namespace

namespace {

TEST_F(Particles, SimulationSpeedAndScalingMode) {
  ParticleSystem* fast = Make("Fast");
  fast->main.simulationSpeed = 2.0f;
  fast->main.startLifetime = 1.0f;
  fast->main.loop = false;
  fast->emission.SetBursts({ParticleSystem::Burst(0.0f, 1.0f)});
  fast->Play();
  StepFrames(4, 0.1);  // 0.8 s of its clock
  EXPECT_EQ(fast->particleCount(), 1);
  // Now 0.6 s of world time, or 1.2 s on the doubled clock, is past the one-second life.
  StepFrames(2, 0.1);
  EXPECT_EQ(fast->particleCount(), 0) << "twice as fast: gone after half a second";

  // Local-space particles under a scaled parent: Hierarchy takes the whole
  // scale, Local only the system's own, Shape none.
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->set_localScale(Vector3(2.0f));
  struct Case {
    ParticleSystemScalingMode mode;
    float x;
  };
  for (Case c : {Case{ParticleSystemScalingMode::Hierarchy, 2.0f}, Case{ParticleSystemScalingMode::Local, 1.0f},
                 Case{ParticleSystemScalingMode::Shape, 1.0f}}) {
    ParticleSystem* ps = Make();
    // Passing false keeps the local transform, so the system takes on the parent's scale of 2
    // while its own stays 1.
    ps->transform()->SetParent(parent->transform(), false);
    ps->main.scalingMode = c.mode;
    ParticleSystem::EmitParams at;
    // A particle at x = 1 makes the resulting world x equal to the scale applied: 2 when the
    // parent counts, 1 when it does not.
    at.set_position(Vector3(1, 0, 0));
    ps->Emit(at, 1);
    std::vector<Particle> p;
    ps->GetParticles(p);
    EXPECT_NEAR(Mat4::MultiplyPoint3x4(ps->SimulationToWorld(), p[0].position).x, c.x, 1e-5f);
  }
}

}  // namespace
