/*
 * Each Update copies the emitter's particles into one buffer, moves or drops each of them, packs
 * the survivors into a second buffer and writes that back to the emitter. Dropped particles wait
 * in a third list and are reported after the write-back. The survivor count is remembered, so a
 * lower count from the same emitter on the next frame shows that particles vanished in between.
 */
#include "support/effects/particles_attractor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Nivo::Effects {
namespace {

// Reported for particles that left the emitter's list on their own, so listeners get a zero
// position and lifetime for them.
const engine::Particle kZeroParticle{engine::Vector3{0.0f}, engine::Vector3{0.0f}, 0.0f, 0.0f, 0.0f,
                                     engine::Color{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0};

}  // namespace

// Copies the settings only; listeners, buffers and the remembered particle count start empty in
// the copy.
ParticlesAttractor::ParticlesAttractor(const ParticlesAttractor& other)
    : Behaviour(other),
      emitter(other.emitter),
      attractorPosition(other.attractorPosition),
      minDist(other.minDist),
      attractionCurve(other.attractionCurve),
      initialDelay(other.initialDelay),
      orderLifetimeFactor(other.orderLifetimeFactor),
      killIfCrossAttractor(other.killIfCrossAttractor),
      autoDisable(other.autoDisable) {}

void ParticlesAttractor::Awake() {
  if (!emitter) emitter = GetComponent<engine::ParticleSystem>();
}

void ParticlesAttractor::OnEnable() { ++numActive; }

void ParticlesAttractor::OnDisable() {
  --numActive;
  lastNumParticles = 0;
  lastEmitter = nullptr;
}

void ParticlesAttractor::Report(const Particle& particle) {
  OnParticleKilled.Raise(particle);
  OnGlobalParticleKilled.Raise(particle);
}

// Drops the emitter too, so enabling the component again pulls nothing until an emitter is
// assigned.
void ParticlesAttractor::DisableNow() {
  emitter = nullptr;
  set_enabled(false);
}

void ParticlesAttractor::Update() {
  engine::ParticleSystem* source = emitter.get();
  if (!source || !source->gameObject()->activeInHierarchy()) {
    if (autoDisable) DisableNow();
    return;
  }
  const std::size_t capacity = static_cast<std::size_t>(std::max(0, source->main.maxParticles));
  if (particles.size() < capacity) {
    particles.resize(capacity);
    newParticles.resize(capacity);
  }
  // A count taken from another emitter must not be compared with this one, or its particles would
  // be reported as lost.
  if (source != lastEmitter.get()) lastNumParticles = 0;
  lastEmitter = source;

  const int n = source->GetParticles(std::span<Particle>(particles));
  // Particles the emitter dropped by itself since the last frame.
  if (lastNumParticles != 0 && n < lastNumParticles)
    for (int k = n; k < lastNumParticles; ++k) Report(kZeroParticle);

  engine::Vector3 target = attractorPosition;
  if (target == engine::Vector3{0.0f, 0.0f, 0.0f}) target = transform()->position();
  // Particle positions are then relative to the emitter, so the target has to be in the same space
  // before distances are taken.
  if (source->main.simulationSpace == engine::ParticleSystemSimulationSpace::Local)
    target = source->transform()->InverseTransformPoint(target);

  const float dt = engine::Time::deltaTime();
  const float minDist2 = minDist * minDist;
  const bool curve = attractionCurve.length() > 0;
  int kept = 0;
  // Reports wait until the list is written back, so a listener sees the
  // emitter as it is after this frame.
  removed.clear();
  for (int i = 0; i < n; ++i) {
    Particle p = particles[static_cast<std::size_t>(i)];
    if (p.remainingLifetime <= 0.0f) {
      removed.push_back(p);
      continue;
    }
    const engine::Vector3 d = target - p.position;
    const float dist2 = engine::Vec3::SqrMagnitude(d);
    if (dist2 <= minDist2) {
      removed.push_back(p);
      continue;
    }
    float t = 1.0f;
    // Age after the delay, as a share of the lifetime, less a lag per list position. With lifetime
    // 2, 1 remaining, delay 0.2, factor 0.1 and i = 3: 0.8 / 2 - 0.3 = 0.1.
    if (p.startLifetime > 0.0f)
      t = std::clamp((p.startLifetime - p.remainingLifetime - initialDelay) / p.startLifetime -
                         orderLifetimeFactor * static_cast<float>(i),
                     0.0f, 1.0f);
    // The curve is skipped at 0, so a waiting particle stays still even if the curve starts above
    // zero.
    if (t > 0.0f && curve) t = attractionCurve.Evaluate(t);
    // The arrival test above leaves only distances greater than zero, so this never divides by
    // zero.
    const engine::Vector3 dir = d / std::sqrt(dist2);
    const engine::Vector3 before = p.position;
    p.position += dir * (dt * t);
    if (killIfCrossAttractor) {
      // This side is minus the distance, and the step is added to it: distance 0.6 and step 0.7 go
      // from -0.6 to 0.1, a crossing.
      const float sideBefore = engine::Vec3::Dot(dir, before - target);
      const float sideAfter = engine::Vec3::Dot(dir, p.position - target);
      if ((sideBefore < 0.0f) != (sideAfter < 0.0f)) {
        removed.push_back(p);
        continue;
      }
    }
    newParticles[static_cast<std::size_t>(kept++)] = p;
  }
  source->SetParticles(std::span<const Particle>(newParticles), kept);
  lastNumParticles = kept;
  for (const Particle& p : removed) Report(p);

  // The emitter's playback clock starts once its start delay is over.
  if (kept == 0 && autoDisable && source->time() > 0.0f) DisableNow();
}

}  // namespace Nivo::Effects
