/*
 * Simulates a set of particles on the CPU. Update scales the frame time and hands it to Advance,
 * which checks the settings, moves and collides the living particles, then emits new ones by
 * distance, bursts and rate, and reports the stop once nothing is left. EmitOne gives each emitted
 * particle a seed, and later values such as current size and colour are computed from that seed on
 * demand instead of being stored. particles_ and trails_ run in parallel by index, so code that
 * adds, removes or reorders one must do the same to the other. hits_ carries the collisions of the
 * latest step to the message pass.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/matrix.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"

namespace engine {
namespace {

// Kinds of bad settings, each reported once per system.
enum Bad : unsigned {
  kBadLifetime = 1u << 0,
  kBadSize = 1u << 1,
  kBadRate = 1u << 2,
  kBadMax = 1u << 3,
  kBadSpeed = 1u << 4,
  kBadDuration = 1u << 5,
};

constexpr float kMaxStep = 1.0f / 30.0f;

// Deterministic per-particle numbers: a hash of the seed and a channel.
float Hash01(std::uint32_t seed, std::uint32_t channel) {
  // The same seed and channel give the same number, so nothing drawn this way needs storing. The
  // top 24 bits are kept because a float holds them exactly; dividing by 2^24 - 1 gives 0 to 1,
  // both ends included.
  std::uint32_t h = seed * 0x9E3779B1u + channel * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) * (1.0f / 16777215.0f);
}

// One channel per property keeps the picks independent: a particle that draws a high speed is not
// also bound to draw a large size. Two properties on one channel would move together.
enum Channel : std::uint32_t {
  kChLifetime = 1,
  kChSpeed,
  kChSize,
  kChRotation,
  kChColor,
  kChColorLife,
  kChSizeLife,
  kChVelocity,
  kChAngular,
  kChSheet,
  kChBounce,
  kChDampen,
  kChLoss,
  kChNoise,
  kChGravity,
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void ForEachBehaviour(GameObject* go, const std::function<void(Behaviour*)>& call) {
  if (!go || go->beingDestroyed() || !go->activeInHierarchy()) return;
  // The references are copied first because a callback may add, remove or destroy components while
  // the loop runs; each one is tested again just before its call.
  std::vector<Ref<Component>> components;
  for (const auto& c : go->components()) components.emplace_back(c.get());
  for (const Ref<Component>& c : components) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (b && b->enabled() && !b->beingDestroyed() && go->activeInHierarchy()) call(b);
  }
}

}  // namespace

float Particle::normalizedAge() const {
  if (!(startLifetime > 0.0f)) return 1.0f;
  return std::clamp(1.0f - remainingLifetime / startLifetime, 0.0f, 1.0f);
}

void ParticleSystem::EmissionModule::SetBurst(int index, const Burst& b) {
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= bursts.size()) bursts.resize(static_cast<std::size_t>(index) + 1);
  bursts[static_cast<std::size_t>(index)] = b;
}

ParticleSystem::Burst ParticleSystem::EmissionModule::GetBurst(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= bursts.size()) {
    Debug::LogError("ParticleSystem: no burst " + std::to_string(index));
    return Burst();
  }
  return bursts[static_cast<std::size_t>(index)];
}

void ParticleSystem::CollisionModule::SetPlane(int index, Transform* plane) {
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= planes.size()) planes.resize(static_cast<std::size_t>(index) + 1);
  planes[static_cast<std::size_t>(index)] = plane;
}

void ParticleSystem::SubEmittersModule::AddSubEmitter(ParticleSystem* emitter, ParticleSystemSubEmitterType type,
                                                      int count) {
  SubEmitter s;
  s.emitter = emitter;
  s.type = type;
  s.emitCount = count;
  subEmitters.push_back(s);
}

// Copies the settings and the seed options but not the particles, trails, playback flags or random
// state, so a copy does not take over a run in progress.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other),
      main(other.main),
      emission(other.emission),
      shape(other.shape),
      velocityOverLifetime(other.velocityOverLifetime),
      colorOverLifetime(other.colorOverLifetime),
      sizeOverLifetime(other.sizeOverLifetime),
      rotationOverLifetime(other.rotationOverLifetime),
      noise(other.noise),
      textureSheetAnimation(other.textureSheetAnimation),
      collision(other.collision),
      subEmitters(other.subEmitters),
      trails(other.trails),
      useAutoRandomSeed(other.useAutoRandomSeed),
      randomSeed(other.randomSeed) {}

// --- playback ---

std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) {
  std::vector<ParticleSystem*> out{this};
  if (!withChildren || !gameObject()) return out;
  gameObject()->VisitTree(
      [&](GameObject* go) {
        if (go == gameObject()) return;
        for (const auto& c : go->components())
          if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && !ps->destroyed()) out.push_back(ps);
      },
      true);
  return out;
}

void ParticleSystem::BeginLoop() {
  burstCycles_.assign(emission.bursts.size(), 0);
  emitCarry_ = 0.0f;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* ps : WithChildren(withChildren)) {
    // A paused system resumes where it was, with its clock and random state. One that is playing
    // and emitting is left alone; any other starts over, and particles still alive are kept.
    if (ps->paused_) {
      ps->paused_ = false;
      ps->playing_ = true;
      continue;
    }
    if (ps->playing_ && ps->emitting_) continue;
    // Clearing the flag forces a new seed, so with useAutoRandomSeed off each fresh start repeats
    // the same random sequence.
    ps->seeded_ = false;
    ps->SeedIfFresh();
    ps->playing_ = true;
    ps->emitting_ = true;
    ps->stopReported_ = false;
    ps->time_ = 0.0f;
    ps->hasLastPosition_ = false;
    ps->distanceCarry_ = 0.0f;
    ps->BeginLoop();
    float delay = ps->main.startDelay.Evaluate(0.0f, ps->NextRandom());
    ps->delayLeft_ = std::isfinite(delay) && delay > 0.0f ? delay : 0.0f;
    // Prewarming runs one whole loop at once, so the system appears as if long under way; a
    // duration of 5 s takes about 150 steps. It applies to looping systems only, and the start
    // delay is dropped for it.
    if (ps->main.prewarm && ps->main.loop && ps->main.duration > 0.0f) {
      float left = ps->main.duration;
      ps->delayLeft_ = 0.0f;
      while (left > 0.0f) {
        float dt = std::min(left, kMaxStep);
        ps->Advance(dt);
        left -= dt;
      }
    }
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  for (ParticleSystem* ps : WithChildren(withChildren)) {
    ps->emitting_ = false;
    ps->paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
      ps->particles_.clear();
      ps->trails_.clear();
    }
    // With particles still alive playing_ stays as it is, so they can age out and Advance reports
    // the end. With none left the report is due now, but only if the system was playing.
    if (ps->particles_.empty()) {
      bool was = ps->playing_;
      ps->playing_ = false;
      if (was) ps->OnStoppedCompletely();
    }
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* ps : WithChildren(withChildren)) {
    // An idle system is not marked as paused; otherwise the next Play would take the resume branch
    // and not start emission.
    if (!ps->playing_ && ps->particles_.empty()) continue;
    ps->playing_ = false;
    ps->paused_ = true;
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* ps : WithChildren(withChildren)) {
    ps->particles_.clear();
    ps->trails_.clear();
  }
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
  for (ParticleSystem* ps : WithChildren(withChildren)) {
    if (restart) {
      ps->particles_.clear();
      ps->trails_.clear();
      ps->playing_ = false;
      ps->paused_ = false;
      ps->emitting_ = false;
    }
    if (!ps->playing_ && !ps->paused_) ps->Play(false);
    ps->paused_ = false;
    ps->playing_ = true;
    float left = std::isfinite(t) && t > 0.0f ? t : 0.0f;
    while (left > 0.0f) {
      float dt = fixedTimeStep ? std::min(left, kMaxStep) : left;
      ps->Advance(dt);
      left -= dt;
    }
    // Ends paused, so Update leaves the simulated state as it stands until Play. If Advance came
    // to a complete stop, playing_ is already false and the system stays stopped.
    if (ps->playing_) {
      ps->playing_ = false;
      ps->paused_ = true;
    }
  }
}

void ParticleSystem::set_time(float t) {
  if (!std::isfinite(t) || t < 0.0f) return;
  time_ = main.duration > 0.0f ? std::min(t, main.duration) : 0.0f;
  // Bursts before the new time count as fired.
  BeginLoop();
  for (std::size_t i = 0; i < emission.bursts.size(); ++i) {
    const Burst& b = emission.bursts[i];
    // Counts the firing times before time_: a burst at 0 repeating every 0.5 s has fired 3 times
    // by 1.2 s. One exactly at time_ is not counted, since EmitBursts will still fire it. A
    // cycleCount of 0 or less repeats without end, so the fixed cap bounds the loop.
    int n = 0;
    while ((b.cycleCount <= 0 || n < b.cycleCount) && b.time + n * std::max(b.repeatInterval, 0.0001f) < time_ &&
           n < 100000)
      ++n;
    burstCycles_[i] = n;
  }
}

void ParticleSystem::OnEnable() {
  if (main.playOnAwake && !playing_ && !paused_) Play(false);
}

void ParticleSystem::Update() {
  if (!playing_) return;
  float dt = (main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
  float speed = std::isfinite(main.simulationSpeed) ? std::max(main.simulationSpeed, 0.0f) : 0.0f;
  dt *= speed;
  if (dt > 0.0f) Advance(dt);
  // Sent after the step, when no loop over particles_ is running here, so a handler that emits or
  // clears does not disturb one.
  SendCollisionMessages();
}

// --- the simulation ---

float ParticleSystem::NextRandom() {
  // xorshift32
  std::uint32_t x = rng_;
  // The state must not be 0, which these shifts would keep at 0 forever; SeedIfFresh sees to that.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_ = x;
  return static_cast<float>(x >> 8) * (1.0f / 16777215.0f);
}

bool ParticleSystem::CheckSettings() {
  bool ok = true;
  auto check = [&](bool good, Bad kind, const char* what) {
    if (good) return;
    ok = false;
    if (reported_ & kind) return;
    reported_ |= kind;
    std::string owner = gameObject() ? gameObject()->name() : name();
    Debug::LogError("ParticleSystem '" + owner + "': " + what + "; nothing is emitted");
  };
  check(main.startLifetime.IsValid(true), kBadLifetime, "the start lifetime is negative or not finite");
  check(main.startSize.IsValid(true), kBadSize, "the start size is negative or not finite");
  check(main.startSpeed.IsValid(false), kBadSpeed, "the start speed is not finite");
  check(main.maxParticles > 0, kBadMax, "the maximum particle count is 0 or less");
  check(std::isfinite(main.duration) && main.duration > 0.0f, kBadDuration, "the duration is not above 0");
  bool rates = emission.rateOverTime.IsValid(true) && emission.rateOverDistance.IsValid(true);
  for (const Burst& b : emission.bursts) rates = rates && b.count.IsValid(true) && std::isfinite(b.time);
  check(rates, kBadRate, "an emission rate or burst count is negative or not finite");
  return ok;
}

Matrix4x4 ParticleSystem::SimulationToWorld() const {
  switch (main.simulationSpace) {
    case ParticleSystemSimulationSpace::World:
      return Mat4::Identity();
    case ParticleSystemSimulationSpace::Custom:
      if (Transform* t = main.customSimulationSpace.get()) return t->localToWorldMatrix();
      return Mat4::Identity();
    case ParticleSystemSimulationSpace::Local:
      break;
  }
  // Built from SpaceScale instead of the transform's own matrix, so that scalingMode decides which
  // scale the particles see.
  Transform* t = transform();
  if (!t) return Mat4::Identity();
  return Mat4::TRS(t->position(), t->rotation(), SpaceScale());
}

Vector3 ParticleSystem::SpaceScale() const {
  Transform* t = transform();
  if (!t) return Vector3(1.0f);
  switch (main.scalingMode) {
    case ParticleSystemScalingMode::Hierarchy:
      return t->lossyScale();
    case ParticleSystemScalingMode::Local:
      return t->localScale();
    case ParticleSystemScalingMode::Shape:
      return Vector3(1.0f);
  }
  return Vector3(1.0f);
}

Vector3 ParticleSystem::GravityInSpace() const {
  Vector3 g = Physics::gravity();
  if (main.simulationSpace == ParticleSystemSimulationSpace::World) return g;
  Matrix4x4 inv = glm::inverse(SimulationToWorld());
  return Mat4::MultiplyVector(inv, g);
}

// Picks a start point and direction in the system's local frame. False means there is no surface
// to emit from: the mesh is missing or has no usable triangle with an area.
bool ParticleSystem::ShapeSample(Vector3& position, Vector3& direction) {
  position = Vector3(0.0f);
  direction = Vector3(0.0f, 0.0f, 1.0f);
  if (!shape.enabled) return true;
  const float thickness = std::clamp(shape.radiusThickness, 0.0f, 1.0f);
  // A radius fraction uniform over the shell's volume (d = dimensions).
  auto shellRadius = [&](int d) {
    // Thickness 1 gives lo = 0, and in two dimensions u = 0.25 maps to radius 0.5, because the
    // inner half of the radius holds a quarter of the disc. Thickness 0 gives lo = 1 and so the
    // rim alone.
    float inner = 1.0f - thickness;
    float lo = std::pow(inner, static_cast<float>(d));
    float u = lo + (1.0f - lo) * NextRandom();
    return std::pow(u, 1.0f / static_cast<float>(d));
  };
  auto unitSphere = [&]() {
    float z = NextRandom() * 2.0f - 1.0f;
    float a = NextRandom() * 2.0f * Mathf::PI;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(a), r * std::sin(a), z);
  };
  const float arc = std::clamp(shape.arc, 0.0f, 360.0f) * Mathf::Deg2Rad;
  switch (shape.shapeType) {
    case ParticleSystemShapeType::Sphere:
    case ParticleSystemShapeType::Hemisphere: {
      Vector3 d = unitSphere();
      if (shape.shapeType == ParticleSystemShapeType::Hemisphere) d.z = std::fabs(d.z);
      direction = d;
      position = d * (shape.radius * shellRadius(3));
      break;
    }
    case ParticleSystemShapeType::Cone: {
      float a = NextRandom() * arc;
      float r = shellRadius(2);
      Vector3 base(std::cos(a) * r, std::sin(a) * r, 0.0f);
      position = base * shape.radius;
      // The tilt grows with the distance from the axis: with an angle of 30, rim points lean 30
      // degrees, points halfway out about 14.5, and the centre goes straight along z.
      float spread = std::clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
      float s = std::sin(spread) * r;
      direction = Vec3::Normalized(Vector3(base.x / std::max(r, 1e-6f) * s, base.y / std::max(r, 1e-6f) * s,
                                           std::cos(spread * r)));
      if (r <= 1e-6f) direction = Vector3(0.0f, 0.0f, 1.0f);
      break;
    }
    case ParticleSystemShapeType::Box: {
      position = Vector3(NextRandom() - 0.5f, NextRandom() - 0.5f, NextRandom() - 0.5f);
      direction = Vector3(0.0f, 0.0f, 1.0f);
      break;
    }
    case ParticleSystemShapeType::Circle: {
      float a = NextRandom() * arc;
      Vector3 d(std::cos(a), std::sin(a), 0.0f);
      direction = d;
      position = d * (shape.radius * shellRadius(2));
      break;
    }
    case ParticleSystemShapeType::Edge: {
      position = Vector3((NextRandom() * 2.0f - 1.0f) * shape.radius, 0.0f, 0.0f);
      direction = Vector3(0.0f, 1.0f, 0.0f);
      break;
    }
    case ParticleSystemShapeType::Mesh: {
      Mesh* m = shape.mesh.get();
      const MeshData* data = m ? &m->data() : nullptr;
      std::size_t triangles = 0;
      if (data)
        for (const auto& sm : data->subMeshes) triangles += sm.size() / 3;
      if (!data || triangles == 0) return false;
      // Area-weighted triangle pick.
      std::vector<float> areas;
      areas.reserve(triangles);
      std::vector<const std::uint32_t*> tris;
      tris.reserve(triangles);
      float total = 0.0f;
      for (const auto& sm : data->subMeshes)
        for (std::size_t i = 0; i + 2 < sm.size(); i += 3) {
          if (sm[i] >= data->positions.size() || sm[i + 1] >= data->positions.size() ||
              sm[i + 2] >= data->positions.size())
            continue;
          const Vector3 &a = data->positions[sm[i]], &b = data->positions[sm[i + 1]], &c = data->positions[sm[i + 2]];
          // Stores running totals, parallel to tris. Areas 1 and 3 give 1 and 4, so a pick of 2.5
          // finds the second triangle, which is chosen three times as often.
          total += 0.5f * glm::length(glm::cross(b - a, c - a));
          areas.push_back(total);
          tris.push_back(&sm[i]);
        }
      if (tris.empty() || !(total > 0.0f)) return false;
      float pick = NextRandom() * total;
      std::size_t k = static_cast<std::size_t>(std::lower_bound(areas.begin(), areas.end(), pick) - areas.begin());
      k = std::min(k, tris.size() - 1);
      const std::uint32_t* t = tris[k];
      float u = NextRandom(), v = NextRandom();
      // Folds the outer half of the parallelogram back onto the triangle: 0.8 and 0.6 become 0.2
      // and 0.4.
      if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
      const Vector3 &a = data->positions[t[0]], &b = data->positions[t[1]], &c = data->positions[t[2]];
      position = a + (b - a) * u + (c - a) * v;
      Vector3 n = glm::cross(b - a, c - a);
      if (data->normals.size() == data->positions.size())
        n = data->normals[t[0]] * (1.0f - u - v) + data->normals[t[1]] * u + data->normals[t[2]] * v;
      direction = Vec3::Normalized(n);
      break;
    }
  }
  if (shape.randomDirectionAmount > 0.0f)
    direction = Vec3::Normalized(Vec3::Lerp(direction, unitSphere(), std::clamp(shape.randomDirectionAmount, 0.0f, 1.0f)));
  Quaternion q = Quat::Euler(shape.rotation);
  Vector3 scale = shape.scale;
  if (shape.shapeType == ParticleSystemShapeType::Mesh || shape.shapeType == ParticleSystemShapeType::Box ||
      shape.scale != Vector3(1.0f))
    position *= scale;
  position = q * position + shape.position;
  direction = q * direction;
  return true;
}

void ParticleSystem::EmitOne(const EmitParams* params, float age) {
  // A full system drops the new particle without a message, whatever asked for it.
  if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
  const float loopT = main.duration > 0.0f ? std::clamp(time_ / main.duration, 0.0f, 1.0f) : 0.0f;
  Particle p;
  if (params && params->hasRandomSeed) {
    p.randomSeed = params->randomSeed;
  } else {
    NextRandom();
    p.randomSeed = rng_;
  }
  const std::uint32_t s = p.randomSeed;
  Vector3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
  // A caller that gives a position and does not ask for the shape skips the sampling, so a missing
  // mesh does not stop it and the direction stays at +z.
  bool shaped = !params || !params->hasPosition || params->applyShapeToPosition;
  if (shaped && !ShapeSample(pos, dir)) {
    // This bit lies above those of Bad, so the message has its own once-only flag.
    if (!(reported_ & (1u << 8))) {
      reported_ |= 1u << 8;
      Debug::LogError("ParticleSystem '" + (gameObject() ? gameObject()->name() : name()) +
                      "': the shape's mesh is missing or empty; nothing is emitted");
    }
    return;
  }
  float speed = main.startSpeed.Evaluate(loopT, Hash01(s, kChSpeed));
  Vector3 vel = dir * speed;
  // Shape points are in the system's local frame; bring them to the simulation space.
  if (main.simulationSpace != ParticleSystemSimulationSpace::Local && transform()) {
    Matrix4x4 local = Mat4::TRS(transform()->position(), transform()->rotation(), SpaceScale());
    Matrix4x4 toSpace = glm::inverse(SimulationToWorld()) * local;
    pos = Mat4::MultiplyPoint3x4(toSpace, pos);
    vel = Mat4::MultiplyVector(toSpace, vel);
  }
  // Explicit positions and velocities are taken as already in the simulation space, so they come
  // after the conversion.
  if (params && params->hasPosition) pos = params->applyShapeToPosition ? pos + params->position : params->position;
  if (params && params->hasVelocity) vel = params->velocity;
  p.position = pos;
  p.velocity = vel;
  p.startLifetime = params && params->hasStartLifetime ? params->startLifetime
                                                       : main.startLifetime.Evaluate(loopT, Hash01(s, kChLifetime));
  p.remainingLifetime = p.startLifetime;
  p.startSize = params && params->hasStartSize ? params->startSize : main.startSize.Evaluate(loopT, Hash01(s, kChSize));
  p.startColor = params && params->hasStartColor ? params->startColor
                                                 : main.startColor.Evaluate(loopT, Hash01(s, kChColor));
  p.rotation = params && params->hasRotation ? params->rotation : main.startRotation.Evaluate(loopT, Hash01(s, kChRotation));
  // A lifetime of 0 passes CheckSettings but leaves nothing to simulate, and values that are not
  // finite would spread to later steps, so such a particle is dropped here.
  if (!(p.startLifetime > 0.0f) || !std::isfinite(p.startLifetime) || !std::isfinite(p.startSize) ||
      p.startSize < 0.0f || !Finite(p.position) || !Finite(p.velocity))
    return;
  // Born `age` seconds before the end of this step.
  if (age > 0.0f) {
    // Catches up on the time since birth, so that particles of one step are strung out along their
    // path instead of clumped. One whose life is already over is not added.
    p.remainingLifetime -= age;
    p.position += p.velocity * age;
    if (!(p.remainingLifetime > 0.0f)) return;
  }
  particles_.push_back(p);
  if (trails.enabled) trails_.emplace_back();
  if (subEmitters.enabled) FireSubEmitters(ParticleSystemSubEmitterType::Birth, p);
}

void ParticleSystem::SeedIfFresh() {
  if (seeded_) return;
  seeded_ = true;
  rng_ = useAutoRandomSeed ? Random::NextUInt() : randomSeed;
  if (rng_ == 0) rng_ = 0x6D2B79F5u;
  noiseOffset_ = rng_;
}

// Works on a stopped system too, but leaves playback alone, so the new particles stand still until
// something sets the system playing.
void ParticleSystem::Emit(int count) {
  if (count <= 0 || !CheckSettings()) return;
  SeedIfFresh();
  for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
  if (count <= 0 || !CheckSettings()) return;
  SeedIfFresh();
  for (int i = 0; i < count; ++i) EmitOne(&params);
}

void ParticleSystem::EmitBursts(float to) {
  if (burstCycles_.size() != emission.bursts.size()) burstCycles_.resize(emission.bursts.size(), 0);
  for (std::size_t i = 0; i < emission.bursts.size(); ++i) {
    const Burst& b = emission.bursts[i];
    const float interval = std::max(b.repeatInterval, 0.0001f);
    int& fired = burstCycles_[i];
    for (;;) {
      if (b.cycleCount > 0 && fired >= b.cycleCount) break;
      float at = b.time + static_cast<float>(fired) * interval;
      // A burst due exactly at `to` waits for the next step, so it fires once, not in both.
      if (at > main.duration || at >= to) break;
      // Counted before the probability is rolled, so a burst that fails its roll is spent and not
      // tried again.
      ++fired;
      if (b.probability < 1.0f && NextRandom() > b.probability) continue;
      float n = b.count.Evaluate(main.duration > 0.0f ? at / main.duration : 0.0f, NextRandom());
      int count = static_cast<int>(std::floor(n + 0.5f));
      // The age is measured to the end of the range: a burst at 0.10 s in a range ending at 0.13 s
      // is born 0.03 s old. The inner min leaves out the slack Advance adds at the end of a loop.
      for (int k = 0; k < count; ++k) EmitOne(nullptr, std::max(0.0f, std::min(to, main.duration) - at));
    }
  }
}

void ParticleSystem::RunEmission(float from, float to) {
  const float dt = to - from;
  const float loopT = main.duration > 0.0f ? std::clamp(from / main.duration, 0.0f, 1.0f) : 0.0f;
  EmitBursts(to);
  float rate = emission.rateOverTime.Evaluate(loopT, NextRandom());
  if (!(rate > 0.0f)) return;
  // Fractions carry over between steps: 20 per second at 1/60 s adds a third each time, so every
  // third step emits one.
  emitCarry_ += rate * dt;
  // A hair of slack so that 60 steps of 1/60 s at 20 per second make 20.
  int n = static_cast<int>(std::floor(emitCarry_ + 1e-4f));
  // The slack can round up a carry just short of a whole number, which would leave it slightly
  // negative without the max. With 3.5 at 100 per second, three are born, 0.025, 0.015 and 0.005 s
  // old, and 0.5 stays.
  emitCarry_ = std::max(0.0f, emitCarry_ - static_cast<float>(n));
  // The i-th of n crossed its whole number (n - 1 - i + carry) / rate ago.
  for (int i = 0; i < n; ++i) EmitOne(nullptr, (static_cast<float>(n - 1 - i) + emitCarry_) / rate);
}

void ParticleSystem::Advance(float dt) {
  if (!(dt > 0.0f)) return;
  if (!CheckSettings()) {
    particles_.clear();
    trails_.clear();
    return;
  }
  // Living particles move before new ones are emitted: EmitOne has already moved those by their
  // age, and moving them here too would count that time twice.
  MoveParticles(dt);
  if (emitting_ && emission.enabled) {
    float run = dt;
    if (delayLeft_ > 0.0f) {
      float used = std::min(delayLeft_, run);
      delayLeft_ -= used;
      run -= used;
    }
    // Rate over distance, from the system's world movement.
    if (transform()) {
      Vector3 now = transform()->position();
      // The first step after Play only records the position, so the distance from wherever the
      // system was before does not emit.
      if (hasLastPosition_) {
        float d = glm::length(now - lastPosition_);
        float rate = emission.rateOverDistance.Evaluate(main.duration > 0.0f ? time_ / main.duration : 0.0f, NextRandom());
        if (std::isfinite(d) && rate > 0.0f) {
          distanceCarry_ += d * rate;
          int n = static_cast<int>(std::floor(distanceCarry_));
          distanceCarry_ -= static_cast<float>(n);
          for (int i = 0; i < n; ++i) EmitOne(nullptr);
        }
      }
      lastPosition_ = now;
      hasLastPosition_ = true;
    }
    while (run > 0.0f && emitting_) {
      // A step across the end is split: at 4.9 s of 5, a run of 0.3 s finishes the loop with 0.1 s
      // and starts the next with 0.2 s. The tiny extra on the last range lets a burst at exactly
      // the duration pass the strict test in EmitBursts.
      float end = time_ + run;
      if (end < main.duration) {
        RunEmission(time_, end);
        time_ = end;
        run = 0.0f;
        break;
      }
      // Finish this loop.
      RunEmission(time_, main.duration + 1e-6f);
      run = end - main.duration;
      if (main.loop) {
        time_ = 0.0f;
        BeginLoop();
      } else {
        time_ = main.duration;
        emitting_ = false;
        run = 0.0f;
      }
    }
  } else if (emitting_ && !emission.enabled) {
    time_ += dt;
    if (time_ >= main.duration) {
      if (main.loop) {
        time_ = std::fmod(time_, main.duration);
      } else {
        time_ = main.duration;
        emitting_ = false;
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) {
    playing_ = false;
    OnStoppedCompletely();
  }
}

void ParticleSystem::MoveParticles(float dt) {
  hits_.clear();
  const Vector3 gravity = GravityInSpace();
  const Matrix4x4 toWorld = SimulationToWorld();
  const bool worldCollisions = collision.enabled;
  const float loopT = main.duration > 0.0f ? std::clamp(time_ / main.duration, 0.0f, 1.0f) : 0.0f;
  Matrix4x4 localToSpace(1.0f);
  if (velocityOverLifetime.enabled && velocityOverLifetime.space != main.simulationSpace && transform()) {
    Matrix4x4 local = velocityOverLifetime.space == ParticleSystemSimulationSpace::World
                          ? Mat4::Identity()
                          : Mat4::TRS(transform()->position(), transform()->rotation(), SpaceScale());
    localToSpace = glm::inverse(toWorld) * local;
  }
  // i advances only for a particle that survives: Kill moves the last one into the free slot, and
  // that one still has to be moved. p no longer names the dead particle after Kill, hence the
  // continue.
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.remainingLifetime -= dt;
    if (!(p.remainingLifetime > 0.0f)) {
      Kill(i);
      continue;
    }
    const std::uint32_t s = p.randomSeed;
    const float life = p.normalizedAge();
    p.velocity += gravity * (main.gravityModifier.Evaluate(loopT, Hash01(s, kChGravity)) * dt);
    // Gravity stays in p.velocity and builds up; the module's velocity and the noise go into this
    // copy and act for one step, since they are evaluated anew each time.
    Vector3 v = p.velocity;
    if (velocityOverLifetime.enabled) {
      float r = Hash01(s, kChVelocity);
      Vector3 extra(velocityOverLifetime.x.Evaluate(life, r), velocityOverLifetime.y.Evaluate(life, r),
                    velocityOverLifetime.z.Evaluate(life, r));
      v += Mat4::MultiplyVector(localToSpace, extra);
      v *= velocityOverLifetime.speedModifier.Evaluate(life, r);
    }
    if (noise.enabled) {
      float strength = noise.strength.Evaluate(life, Hash01(s, kChNoise));
      float f = noise.frequency;
      float scroll = noise.scrollSpeed * (p.age());
      // Off the lattice (where gradient noise is flat), per seed.
      float ox = static_cast<float>(noiseOffset_ & 0xFFFF) * 0.0137f + 0.371f;
      Vector3 q = p.position * f;
      // Each axis samples the noise at its own offsets, so that the three do not move in step;
      // times 2 minus 1 centres the values on 0.
      Vector3 n(Mathf::PerlinNoise(q.y + ox + scroll, q.z + 17.293f) * 2.0f - 1.0f,
                Mathf::PerlinNoise(q.z + ox + 31.717f + scroll, q.x + 0.519f) * 2.0f - 1.0f,
                Mathf::PerlinNoise(q.x + ox + 59.131f + scroll, q.y + 3.457f) * 2.0f - 1.0f);
      v += n * strength;
    }
    if (rotationOverLifetime.enabled)
      p.rotation += rotationOverLifetime.angularVelocity.Evaluate(life, Hash01(s, kChAngular)) * dt;
    p.rotation += p.angularVelocity * dt;
    const Vector3 from = p.position;
    p.position += v * dt;
    if (worldCollisions) {
      const float radius = 0.5f * GetCurrentSize(p) * std::max(collision.radiusScale, 0.0f);
      if (!Collide(p, from, radius)) {
        Kill(i);
        continue;
      }
    }
    if (trails.enabled) {
      if (trails_.size() < particles_.size()) trails_.resize(particles_.size());
      auto& tr = trails_[i];
      // trails.lifetime is a share of the particle's own lifetime: 0.5 of 4 s keeps points for 2
      // s. New points go in at the front, so the oldest are at the back, where they are removed.
      const float keep = std::max(trails.lifetime, 0.0f) * p.startLifetime;
      for (TrailPoint& tp : tr) tp.age += dt;
      while (!tr.empty() && tr.back().age > keep) tr.pop_back();
      Vector3 w = Mat4::MultiplyPoint3x4(toWorld, p.position);
      if (tr.empty() || glm::length(tr.front().position - w) >= trails.minVertexDistance)
        tr.insert(tr.begin(), TrailPoint{w, 0.0f});
    }
    ++i;
  }
}

// Tests the straight path of this step in world space and returns false if the particle must die.
// After a hit the position, velocity and remaining life are rewritten.
bool ParticleSystem::Collide(Particle& p, const Vector3& from, float radius) {
  const Matrix4x4 toWorld = SimulationToWorld();
  const Vector3 a = Mat4::MultiplyPoint3x4(toWorld, from);
  const Vector3 b = Mat4::MultiplyPoint3x4(toWorld, p.position);
  const Vector3 worldVel = Mat4::MultiplyVector(toWorld, p.velocity);
  bool hit = false;
  Vector3 point(0.0f), normal(0.0f);
  Ref<Component> what;
  Ref<GameObject> object;
  if (collision.type == ParticleSystemCollisionType::Planes) {
    float best = 2.0f;
    for (const Ref<Transform>& pt : collision.planes) {
      Transform* t = pt.get();
      if (!t || !t->gameObject() || !t->gameObject()->activeInHierarchy()) continue;
      Vector3 n = Vec3::Normalized(t->up());
      Vector3 o = t->position();
      // Distances are from the particle's surface to the plane: 0.3 before and -0.1 after gives f
      // = 0.75, the share of the path at first contact.
      float da = glm::dot(a - o, n) - radius;
      float db = glm::dot(b - o, n) - radius;
      if (db >= 0.0f || da < 0.0f) continue;  // crossing from the front only
      float f = da / (da - db);
      if (f < best) {
        best = f;
        hit = true;
        normal = n;
        point = a + (b - a) * f - n * radius;
        what = t;
        object = t->gameObject();
      }
    }
  } else {
    Vector3 d = b - a;
    float len = glm::length(d);
    // The length test avoids dividing by 0. The ray is longer by the radius, so that the surface,
    // not the centre, makes contact.
    if (len > 1e-7f) {
      RaycastHit h;
      if (Physics::Raycast(a, d / len, h, len + radius, collision.collidesWith)) {
        hit = true;
        point = h.point;
        normal = h.normal;
        Collider* c = h.collider.get();
        what = c;
        object = c ? c->gameObject() : nullptr;
      }
    }
  }
  if (!hit) return true;
  const std::uint32_t s = p.randomSeed;
  const float life = p.normalizedAge();
  Vector3 vn = normal * glm::dot(worldVel, normal);
  Vector3 vt = worldVel - vn;
  float bounce = collision.bounce.Evaluate(life, Hash01(s, kChBounce));
  float dampen = std::clamp(collision.dampen.Evaluate(life, Hash01(s, kChDampen)), 0.0f, 1.0f);
  // The part along the surface is kept and the part into it reversed: 4 inward with a bounce of
  // 0.5 comes out at 2, and a dampen of 0.1 makes it 1.8.
  Vector3 out = (vt - vn * bounce) * (1.0f - dampen);
  Matrix4x4 toSpace = glm::inverse(toWorld);
  // Sets the particle just clear of the surface, so the next step starts in front of it and can
  // hit again.
  p.position = Mat4::MultiplyPoint3x4(toSpace, point + normal * (radius + 1e-4f));
  p.velocity = Mat4::MultiplyVector(toSpace, out);
  p.remainingLifetime -= collision.lifetimeLoss.Evaluate(life, Hash01(s, kChLoss)) * p.startLifetime;
  if (collision.sendCollisionMessages && object) {
    Hit record;
    record.object = object;
    record.event.intersection = point;
    record.event.normal = normal;
    record.event.velocity = worldVel;
    record.event.colliderComponent = what;
    hits_.push_back(record);
  }
  // Fired before the two death tests, so a hit that kills sets off both the Collision and the
  // Death sub-emitters.
  if (subEmitters.enabled) FireSubEmitters(ParticleSystemSubEmitterType::Collision, p);
  if (!(p.remainingLifetime > 0.0f)) return false;
  if (glm::length(out) < collision.minKillSpeed) return false;
  return true;
}

void ParticleSystem::Kill(std::size_t index) {
  // Filling the gap with the last particle avoids shifting the rest, but changes the order, so an
  // index does not identify a particle across steps. trails_ gets the same exchange to stay
  // matched. The copy is needed because the slot is overwritten before the Death sub-emitters run.
  Particle dead = particles_[index];
  particles_[index] = particles_.back();
  particles_.pop_back();
  if (index < trails_.size()) {
    trails_[index] = std::move(trails_.back());
    trails_.pop_back();
  }
  if (subEmitters.enabled) FireSubEmitters(ParticleSystemSubEmitterType::Death, dead);
}

void ParticleSystem::FireSubEmitters(ParticleSystemSubEmitterType type, const Particle& p) {
  // Sub-emitters that name each other in a ring would feed each other
  // forever: a chain stops a few systems deep.
  static int depth = 0;
  if (depth >= 4) return;
  struct Nest {
    Nest() { ++depth; }
    ~Nest() { --depth; }
  } nest;
  const Vector3 world = Mat4::MultiplyPoint3x4(SimulationToWorld(), p.position);
  for (const SubEmitter& se : subEmitters.subEmitters) {
    ParticleSystem* sub = se.emitter.get();
    if (!sub || sub == this || se.type != type) continue;
    if (se.emitProbability < 1.0f && NextRandom() > se.emitProbability) continue;
    int count = se.emitCount;
    // Without a count of its own the entry takes the sum of the sub-emitter's bursts at their
    // upper values, or 1 if that sum is 0.
    if (count <= 0) {
      float sum = 0.0f;
      for (const Burst& b : sub->emission.bursts) sum += b.count.Evaluate(0.0f, 1.0f);
      count = sum > 0.0f ? static_cast<int>(std::floor(sum + 0.5f)) : 1;
    }
    EmitParams params;
    params.applyShapeToPosition = true;
    params.set_position(Mat4::MultiplyPoint3x4(glm::inverse(sub->SimulationToWorld()), world));
    if (se.inheritColor) params.set_startColor(GetCurrentColor(p));
    if (se.inheritSize) params.set_startSize(GetCurrentSize(p));
    sub->Emit(params, count);
    // An idle sub-emitter is set playing without emitting: its Update then moves these particles,
    // and it stops again when they are gone.
    if (!sub->playing_ && !sub->paused_) {
      sub->playing_ = true;
      sub->emitting_ = false;
      sub->stopReported_ = false;
    }
  }
}

void ParticleSystem::SendCollisionMessages() {
  if (hits_.empty()) return;
  // Each object gets one round of messages however many particles hit it. The list is separate
  // from hits_, which a handler could empty by running another step.
  std::vector<Ref<GameObject>> objects;
  for (const Hit& h : hits_)
    if (h.object && std::find(objects.begin(), objects.end(), h.object) == objects.end()) objects.push_back(h.object);
  Ref<GameObject> self = gameObject();
  for (const Ref<GameObject>& o : objects) {
    if (!o || !self) continue;
    ForEachBehaviour(self.get(), [&](Behaviour* b) { b->OnParticleCollision(o.get()); });
    if (o != self) ForEachBehaviour(o.get(), [&](Behaviour* b) { b->OnParticleCollision(self.get()); });
  }
}

int ParticleSystem::GetCollisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& events) const {
  events.clear();
  for (const Hit& h : hits_)
    if (h.object.get() == other) events.push_back(h.event);
  return static_cast<int>(events.size());
}

void ParticleSystem::OnStoppedCompletely() {
  if (stopReported_) return;
  // Set before the action, since a listener may call Play, which clears it; set afterwards it
  // would silence the end of that new run.
  stopReported_ = true;
  switch (main.stopAction) {
    case ParticleSystemStopAction::None:
      break;
    case ParticleSystemStopAction::Disable:
      if (gameObject()) gameObject()->SetActive(false);
      break;
    case ParticleSystemStopAction::Destroy:
      if (gameObject()) Object::Destroy(gameObject());
      break;
    case ParticleSystemStopAction::Callback:
      OnParticleSystemStopped.Raise(this);
      break;
  }
}

// --- particle access ---

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  std::size_t n = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), n, out.begin());
  return static_cast<int>(n);
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  // Grows but never shrinks the vector, so entries past the returned count are not live particles.
  if (out.size() < particles_.size()) out.resize(particles_.size());
  return GetParticles(std::span<Particle>(out));
}

void ParticleSystem::SetParticles(std::span<const Particle> in, int size) {
  // Takes the smallest of size, the input's length and maxParticles; a negative size gives an
  // empty system.
  std::size_t n = size < 0 ? 0 : std::min(static_cast<std::size_t>(size), in.size());
  n = std::min(n, static_cast<std::size_t>(std::max(main.maxParticles, 0)));
  particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
  // Trails go by index: one stays with its slot even if another particle now sits there.
  if (trails.enabled) trails_.resize(particles_.size());
  else trails_.clear();
}

float ParticleSystem::GetCurrentSize(const Particle& p) const {
  float size = p.startSize;
  if (sizeOverLifetime.enabled) size *= sizeOverLifetime.size.Evaluate(p.normalizedAge(), Hash01(p.randomSeed, kChSizeLife));
  return std::isfinite(size) ? std::max(size, 0.0f) : 0.0f;
}

Color ParticleSystem::GetCurrentColor(const Particle& p) const {
  Color c = p.startColor;
  if (colorOverLifetime.enabled) {
    Color k = colorOverLifetime.color.Evaluate(p.normalizedAge(), Hash01(p.randomSeed, kChColorLife));
    c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
  }
  return c;
}

// Returns x, y, width and height in shares of the texture. On a 4 by 2 sheet with one cycle and
// start frame 0, a curve value of 0.6 gives 4.8, so frame 4: column 0 of the second row, x 0, y 0,
// width 0.25, height 0.5.
Vector4 ParticleSystem::GetTextureSheetRect(const Particle& p) const {
  if (!textureSheetAnimation.enabled) return Vector4(0.0f, 0.0f, 1.0f, 1.0f);
  const int tx = std::max(textureSheetAnimation.numTilesX, 1);
  const int ty = std::max(textureSheetAnimation.numTilesY, 1);
  const bool row = textureSheetAnimation.animation == ParticleSystemAnimationType::SingleRow;
  const int frames = row ? tx : tx * ty;
  const float r = Hash01(p.randomSeed, kChSheet);
  float f = textureSheetAnimation.frameOverTime.Evaluate(p.normalizedAge(), r);
  f = f * static_cast<float>(std::max(textureSheetAnimation.cycleCount, 1));
  // Keeps the fraction, which repeats the sheet: 0.75 over 3 cycles is 2.25, so 0.25 into the
  // third.
  f = f - std::floor(f);
  int frame = static_cast<int>(std::floor(f * static_cast<float>(frames) + textureSheetAnimation.startFrame.Evaluate(0.0f, r)));
  // The second modulo brings negative frames into range: -1 of 8 becomes 7.
  frame = ((frame % frames) + frames) % frames;
  int col = frame % tx;
  int rowIndex = row ? std::clamp(textureSheetAnimation.rowIndex, 0, ty - 1) : frame / tx;
  // Frames run from the top row down; texture rows start at the bottom.
  float w = 1.0f / static_cast<float>(tx), h = 1.0f / static_cast<float>(ty);
  return Vector4(static_cast<float>(col) * w, 1.0f - static_cast<float>(rowIndex + 1) * h, w, h);
}

// Gives the points newest first and in world space, whatever the simulation space.
int ParticleSystem::GetTrailPoints(int index, std::vector<Vector3>& out) const {
  out.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= trails_.size()) return 0;
  for (const TrailPoint& tp : trails_[static_cast<std::size_t>(index)]) out.push_back(tp.position);
  return static_cast<int>(out.size());
}

}  // namespace engine
