// ParticleSystem: emits, moves and retires particles (coins, sparks, glitter)
// from a shape, by rate, distance and bursts, under gravity, velocity, noise
// and colour/size over life, bouncing on planes or the physics world, with
// sub-emitters and trails. Seeded: the same seed and steps give the same
// particles. The ParticleSystemRenderer on the same object draws them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/particle_curves.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/data/mesh.h"

namespace engine {

class Collider;
class GameObject;
class ParticleSystem;
class Transform;

enum class ParticleSystemSimulationSpace { Local = 0, World = 1, Custom = 2 };
ENGINE_ENUM(ParticleSystemSimulationSpace, Local, World, Custom)
enum class ParticleSystemScalingMode { Hierarchy = 0, Local = 1, Shape = 2 };
ENGINE_ENUM(ParticleSystemScalingMode, Hierarchy, Local, Shape)
enum class ParticleSystemStopAction { None = 0, Disable = 1, Destroy = 2, Callback = 3 };
ENGINE_ENUM(ParticleSystemStopAction, None, Disable, Destroy, Callback)
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 1, Cone = 2, Box = 3, Circle = 4, Edge = 5, Mesh = 6 };
ENGINE_ENUM(ParticleSystemShapeType, Sphere, Hemisphere, Cone, Box, Circle, Edge, Mesh)
enum class ParticleSystemCollisionType { Planes = 0, World = 1 };
ENGINE_ENUM(ParticleSystemCollisionType, Planes, World)
enum class ParticleSystemSubEmitterType { Birth = 0, Collision = 1, Death = 2 };
ENGINE_ENUM(ParticleSystemSubEmitterType, Birth, Collision, Death)
enum class ParticleSystemAnimationType { WholeSheet = 0, SingleRow = 1 };
ENGINE_ENUM(ParticleSystemAnimationType, WholeSheet, SingleRow)

// One live particle, as GetParticles hands it out and SetParticles takes it
// back. Positions and velocities are in the simulation space.
struct Particle {
  Vector3 position{0.0f};
  Vector3 velocity{0.0f};
  float remainingLifetime = 0.0f;
  float startLifetime = 0.0f;
  float startSize = 1.0f;
  Color startColor = Color::white();
  float rotation = 0.0f;         // degrees, about the view axis
  float angularVelocity = 0.0f;  // degrees per second
  std::uint32_t randomSeed = 0;

  float age() const { return startLifetime - remainingLifetime; }
  // 0 at birth, 1 at death.
  float normalizedAge() const;
};

// A hit of one particle on a plane or a collider, as GetCollisionEvents
// reports it (world space).
struct ParticleCollisionEvent {
  Vector3 intersection{0.0f};
  Vector3 normal{0.0f};
  Vector3 velocity{0.0f};  // of the particle when it hit
  Ref<Component> colliderComponent;  // the Collider, or the plane's Transform
};

class ParticleSystem : public Behaviour {
  ENGINE_COMPONENT(ParticleSystem)

 public:
  struct MainModule {
    ENGINE_FIELDS(MainModule, FIELD(duration), FIELD(loop), FIELD(prewarm), FIELD(startDelay), FIELD(startLifetime),
                  FIELD(startSpeed), FIELD(startSize), FIELD(startRotation), FIELD(startColor),
                  FIELD(gravityModifier), FIELD(simulationSpace), FIELD(customSimulationSpace),
                  FIELD(simulationSpeed), FIELD(useUnscaledTime), FIELD(scalingMode), FIELD(playOnAwake),
                  FIELD(maxParticles), FIELD(stopAction))
   public:
    float duration = 5.0f;
    bool loop = true;
    bool prewarm = false;
    MinMaxCurve startDelay = 0.0f;
    MinMaxCurve startLifetime = 5.0f;
    MinMaxCurve startSpeed = 5.0f;
    MinMaxCurve startSize = 1.0f;
    MinMaxCurve startRotation = 0.0f;  // degrees
    MinMaxGradient startColor;
    MinMaxCurve gravityModifier = 0.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    Ref<Transform> customSimulationSpace;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
    bool playOnAwake = true;
    int maxParticles = 1000;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;

    float startSizeMultiplier() const { return startSize.multiplier(); }
    void set_startSizeMultiplier(float m) { startSize.set_multiplier(m); }
    float startLifetimeMultiplier() const { return startLifetime.multiplier(); }
    void set_startLifetimeMultiplier(float m) { startLifetime.set_multiplier(m); }
    float startSpeedMultiplier() const { return startSpeed.multiplier(); }
    void set_startSpeedMultiplier(float m) { startSpeed.set_multiplier(m); }
  };

  struct Burst {
    ENGINE_FIELDS(Burst, FIELD(time), FIELD(count), FIELD(cycleCount), FIELD(repeatInterval), FIELD(probability))
   public:
    Burst() = default;
    Burst(float time_, float count_) : time(time_), count(count_) {}
    Burst(float time_, float count_, int cycles, float interval)
        : time(time_), count(count_), cycleCount(cycles), repeatInterval(interval) {}
    float time = 0.0f;
    MinMaxCurve count = 30.0f;
    int cycleCount = 1;  // 0 repeats for as long as the loop lasts
    float repeatInterval = 0.01f;
    float probability = 1.0f;
  };

  struct EmissionModule {
    ENGINE_FIELDS(EmissionModule, FIELD(enabled), FIELD(rateOverTime), FIELD(rateOverDistance), FIELD(bursts))
   public:
    bool enabled = true;
    MinMaxCurve rateOverTime = 10.0f;      // per second, over the loop
    MinMaxCurve rateOverDistance = 0.0f;   // per unit the system moves
    std::vector<Burst> bursts;

    int burstCount() const { return static_cast<int>(bursts.size()); }
    void SetBursts(std::vector<Burst> b) { bursts = std::move(b); }
    void SetBurst(int index, const Burst& b);
    Burst GetBurst(int index) const;
  };

  struct ShapeModule {
    ENGINE_FIELDS(ShapeModule, FIELD(enabled), FIELD(shapeType), FIELD(radius), FIELD(radiusThickness), FIELD(angle),
                  FIELD(arc), FIELD(length), FIELD(mesh), FIELD(position), FIELD(rotation), FIELD(scale),
                  FIELD(randomDirectionAmount))
   public:
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
    float radiusThickness = 1.0f;  // 0: on the surface, 1: through the volume
    float angle = 25.0f;           // cone half-angle, degrees
    float arc = 360.0f;            // circle and cone, degrees
    float length = 5.0f;
    Ref<Mesh> mesh;
    Vector3 position{0.0f};
    Vector3 rotation{0.0f};  // Euler degrees
    Vector3 scale{1.0f};     // the box's size, and a stretch of every shape
    float randomDirectionAmount = 0.0f;
  };

  struct VelocityOverLifetimeModule {
    ENGINE_FIELDS(VelocityOverLifetimeModule, FIELD(enabled), FIELD(x), FIELD(y), FIELD(z), FIELD(space),
                  FIELD(speedModifier))
   public:
    bool enabled = false;
    MinMaxCurve x = 0.0f, y = 0.0f, z = 0.0f;
    ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
    MinMaxCurve speedModifier = 1.0f;
  };

  struct ColorOverLifetimeModule {
    ENGINE_FIELDS(ColorOverLifetimeModule, FIELD(enabled), FIELD(color))
   public:
    bool enabled = false;
    MinMaxGradient color;
  };

  struct SizeOverLifetimeModule {
    ENGINE_FIELDS(SizeOverLifetimeModule, FIELD(enabled), FIELD(size))
   public:
    bool enabled = false;
    MinMaxCurve size = 1.0f;
  };

  struct RotationOverLifetimeModule {
    ENGINE_FIELDS(RotationOverLifetimeModule, FIELD(enabled), FIELD(angularVelocity))
   public:
    bool enabled = false;
    MinMaxCurve angularVelocity = 45.0f;  // degrees per second
  };

  struct NoiseModule {
    ENGINE_FIELDS(NoiseModule, FIELD(enabled), FIELD(strength), FIELD(frequency), FIELD(scrollSpeed))
   public:
    bool enabled = false;
    MinMaxCurve strength = 1.0f;  // units per second of drift
    float frequency = 0.5f;
    float scrollSpeed = 0.0f;
  };

  struct TextureSheetAnimationModule {
    ENGINE_FIELDS(TextureSheetAnimationModule, FIELD(enabled), FIELD(numTilesX), FIELD(numTilesY), FIELD(animation),
                  FIELD(rowIndex), FIELD(frameOverTime), FIELD(startFrame), FIELD(cycleCount))
   public:
    bool enabled = false;
    int numTilesX = 1;
    int numTilesY = 1;
    ParticleSystemAnimationType animation = ParticleSystemAnimationType::WholeSheet;
    int rowIndex = 0;
    MinMaxCurve frameOverTime = MinMaxCurve(1.0f, AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    MinMaxCurve startFrame = 0.0f;  // in frames
    int cycleCount = 1;
  };

  struct CollisionModule {
    ENGINE_FIELDS(CollisionModule, FIELD(enabled), FIELD(type), FIELD(planes), FIELD(dampen), FIELD(bounce),
                  FIELD(lifetimeLoss), FIELD(minKillSpeed), FIELD(radiusScale), FIELD(collidesWith),
                  FIELD(sendCollisionMessages))
   public:
    bool enabled = false;
    ParticleSystemCollisionType type = ParticleSystemCollisionType::Planes;
    // Each plane passes through its transform's position, facing its up axis.
    std::vector<Ref<Transform>> planes;
    MinMaxCurve dampen = 0.0f;  // fraction of speed lost per hit
    MinMaxCurve bounce = 1.0f;  // fraction of the normal speed kept
    MinMaxCurve lifetimeLoss = 0.0f;  // fraction of the start lifetime lost per hit
    float minKillSpeed = 0.0f;
    float radiusScale = 1.0f;  // of half the particle's size
    int collidesWith = -1;
    bool sendCollisionMessages = false;

    void SetPlane(int index, Transform* plane);
    int planeCount() const { return static_cast<int>(planes.size()); }
  };

  struct SubEmitter {
    ENGINE_FIELDS(SubEmitter, FIELD(emitter), FIELD(type), FIELD(emitCount), FIELD(inheritColor), FIELD(inheritSize),
                  FIELD(emitProbability))
   public:
    Ref<ParticleSystem> emitter;
    ParticleSystemSubEmitterType type = ParticleSystemSubEmitterType::Death;
    int emitCount = 0;  // 0: the sum of the emitter's burst counts, or 1 without bursts
    bool inheritColor = false;
    bool inheritSize = false;
    float emitProbability = 1.0f;
  };

  struct SubEmittersModule {
    ENGINE_FIELDS(SubEmittersModule, FIELD(enabled), FIELD(subEmitters))
   public:
    bool enabled = false;
    std::vector<SubEmitter> subEmitters;
    int subEmittersCount() const { return static_cast<int>(subEmitters.size()); }
    void AddSubEmitter(ParticleSystem* emitter, ParticleSystemSubEmitterType type, int count = 0);
  };

  struct TrailModule {
    ENGINE_FIELDS(TrailModule, FIELD(enabled), FIELD(lifetime), FIELD(minVertexDistance), FIELD(widthOverTrail),
                  FIELD(colorOverTrail), FIELD(inheritParticleColor))
   public:
    bool enabled = false;
    float lifetime = 0.5f;  // fraction of the particle's lifetime a trail point lives
    float minVertexDistance = 0.2f;
    MinMaxCurve widthOverTrail = 1.0f;  // times the particle's size; 0 at the head, 1 at the tail
    MinMaxGradient colorOverTrail;
    bool inheritParticleColor = true;
  };

  // Values that Emit(params, count) puts in place of the modules'.
  struct EmitParams {
    bool applyShapeToPosition = false;  // add the shape's point to `position`
    bool hasPosition = false;
    Vector3 position{0.0f};
    bool hasVelocity = false;
    Vector3 velocity{0.0f};
    bool hasStartLifetime = false;
    float startLifetime = 0.0f;
    bool hasStartSize = false;
    float startSize = 0.0f;
    bool hasStartColor = false;
    Color startColor = Color::white();
    bool hasRotation = false;
    float rotation = 0.0f;
    bool hasRandomSeed = false;
    std::uint32_t randomSeed = 0;

    void set_position(const Vector3& p) {
      position = p;
      hasPosition = true;
    }
    void set_velocity(const Vector3& v) {
      velocity = v;
      hasVelocity = true;
    }
    void set_startLifetime(float v) {
      startLifetime = v;
      hasStartLifetime = true;
    }
    void set_startSize(float v) {
      startSize = v;
      hasStartSize = true;
    }
    void set_startColor(const Color& c) {
      startColor = c;
      hasStartColor = true;
    }
    void set_rotation(float v) {
      rotation = v;
      hasRotation = true;
    }
    void set_randomSeed(std::uint32_t v) {
      randomSeed = v;
      hasRandomSeed = true;
    }
  };

  ENGINE_FIELDS(ParticleSystem, FIELD(main), FIELD(emission), FIELD(shape), FIELD(velocityOverLifetime),
                FIELD(colorOverLifetime), FIELD(sizeOverLifetime), FIELD(rotationOverLifetime), FIELD(noise),
                FIELD(textureSheetAnimation), FIELD(collision), FIELD(subEmitters), FIELD(trails),
                FIELD(useAutoRandomSeed), FIELD(randomSeed))

 public:
  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other);

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  VelocityOverLifetimeModule velocityOverLifetime;
  ColorOverLifetimeModule colorOverLifetime;
  SizeOverLifetimeModule sizeOverLifetime;
  RotationOverLifetimeModule rotationOverLifetime;
  NoiseModule noise;
  TextureSheetAnimationModule textureSheetAnimation;
  CollisionModule collision;
  SubEmittersModule subEmitters;
  TrailModule trails;
  // With the automatic seed each Play draws a fresh seed from the shared
  // Random generator; otherwise `randomSeed` seeds every Play the same way.
  bool useAutoRandomSeed = true;
  std::uint32_t randomSeed = 0;

  // --- playback ---
  // Starts (or resumes after Pause) emitting from the start of the loop.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  // Freezes the particles and the clock.
  void Pause(bool withChildren = true);
  // Removes every live particle.
  void Clear(bool withChildren = true);
  // Advances by `t` seconds at once (in steps of at most 1/30 s when
  // `fixedTimeStep`), from the start when `restart`, and leaves the system paused.
  void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
  // Emits `count` particles now, from the shape, with the main module's values.
  void Emit(int count);
  void Emit(const EmitParams& params, int count);

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool IsAlive() const { return playing_ || particleCount() > 0; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // The playback position within the loop, in seconds.
  float time() const { return time_; }
  void set_time(float t);

  // Copies the live particles into `out` (up to its size) and returns how
  // many were copied. The vector form grows `out` to the particle count.
  int GetParticles(std::span<Particle> out) const;
  int GetParticles(std::vector<Particle>& out) const;
  // Replaces the whole live list with the first `size` entries of `in`
  // (clamped to the array and to maxParticles).
  void SetParticles(std::span<const Particle> in, int size);
  void SetParticles(const std::vector<Particle>& in, int size) { SetParticles(std::span<const Particle>(in), size); }

  // The hits of this frame's last step against `other` (the object of the
  // collider or plane), written into `events`; returns their number.
  int GetCollisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& events) const;

  // A particle's size and colour now, with the over-lifetime modules applied.
  float GetCurrentSize(const Particle& p) const;
  Color GetCurrentColor(const Particle& p) const;
  // The texture-sheet tile of a particle: uv offset in xy, tile size in zw.
  Vector4 GetTextureSheetRect(const Particle& p) const;

  // The trail points of live particle i, head first (world space), written
  // into `out`; returns their number.
  int GetTrailPoints(int index, std::vector<Vector3>& out) const;
  // From the simulation space to world space.
  Matrix4x4 SimulationToWorld() const;

  // Raised with the stop action Callback when the system has stopped and its
  // last particle is gone.
  Event<ParticleSystem*> OnParticleSystemStopped;

  void OnEnable() override;
  void Update() override;

 private:
  struct TrailPoint {
    Vector3 position;
    float age;
  };
  struct Hit {
    Ref<GameObject> object;
    ParticleCollisionEvent event;
  };

  // One step of the clock, the particles and the emission.
  void Advance(float dt);
  void MoveParticles(float dt);
  void RunEmission(float from, float to);
  void EmitBursts(float to);
  // Seeds the generator at the first Play or Emit.
  void SeedIfFresh();
  void EmitOne(const EmitParams* params, float age = 0.0f);
  bool Collide(Particle& p, const Vector3& from, float radius);
  void Kill(std::size_t index);
  void SendCollisionMessages();
  void FireSubEmitters(ParticleSystemSubEmitterType type, const Particle& p);
  void OnStoppedCompletely();
  void BeginLoop();
  // Checks the values that must be finite and non-negative; logs each bad
  // one once and answers whether particles can be made.
  bool CheckSettings();
  bool ShapeSample(Vector3& position, Vector3& direction);
  std::vector<ParticleSystem*> WithChildren(bool withChildren);
  float NextRandom();
  Vector3 SpaceScale() const;
  Vector3 GravityInSpace() const;

  std::vector<Particle> particles_;
  std::vector<std::vector<TrailPoint>> trails_;
  std::vector<Hit> hits_;
  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  bool stopReported_ = true;
  float time_ = 0.0f;
  float delayLeft_ = 0.0f;
  float emitCarry_ = 0.0f;
  float distanceCarry_ = 0.0f;
  bool hasLastPosition_ = false;
  Vector3 lastPosition_{0.0f};
  std::vector<int> burstCycles_;
  std::uint32_t rng_ = 1;
  bool seeded_ = false;
  std::uint32_t noiseOffset_ = 0;
  // Bad settings already reported, one bit per kind.
  unsigned reported_ = 0;
};

}  // namespace engine
