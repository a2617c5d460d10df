// ParticlesAttractor: pulls the live particles of an emitter toward a point,
// frame by frame, faster as they age (later particles of the list start
// later, so a burst arrives as a stream), and removes each one that arrives,
// overshoots or dies, reporting every removal. The coins of a payout fly
// into their counter with it.
#pragma once

#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

namespace Nivo::Effects {

class ParticlesAttractor : public engine::Behaviour {
  ENGINE_COMPONENT(ParticlesAttractor)
  ENGINE_FIELDS(ParticlesAttractor, FIELD(emitter), FIELD(attractorPosition), FIELD(minDist), FIELD(attractionCurve),
                FIELD(initialDelay), FIELD(orderLifetimeFactor), FIELD(killIfCrossAttractor), FIELD(autoDisable))

 public:
  using Particle = engine::Particle;

  // The emitter pulled (the particle system on this object when none is set).
  engine::Ref<engine::ParticleSystem> emitter;
  // World-space target; the zero vector stands for this object's position.
  engine::Vector3 attractorPosition{0.0f, 0.0f, 0.0f};
  float minDist = 0.5f;
  // Pull factor (0..1) to speed in units per second, when it has keys.
  engine::AnimationCurve attractionCurve;
  float initialDelay = 0.0f;
  float orderLifetimeFactor = 0.0f;
  bool killIfCrossAttractor = false;
  bool autoDisable = false;

  // Every removed particle, this attractor's listeners first.
  engine::Event<Particle> OnParticleKilled;
  static inline engine::Event<Particle> OnGlobalParticleKilled;

  ParticlesAttractor() = default;
  ParticlesAttractor(const ParticlesAttractor& other);

  static int GetNumActive() { return numActive; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Report(const Particle& particle);
  void DisableNow();

  std::vector<Particle> particles;
  std::vector<Particle> newParticles;
  std::vector<Particle> removed;  // this frame's removals, reported after the write-back
  int lastNumParticles = 0;
  engine::Ref<engine::ParticleSystem> lastEmitter;

  static inline int numActive = 0;
};

}  // namespace Nivo::Effects
