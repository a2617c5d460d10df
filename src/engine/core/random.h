// Random: the one shared pseudo-random generator of the game (xorshift128),
// seeded with InitState and saved or restored through a copyable State. Its
// draws are defined by integer and IEEE arithmetic alone, so the same seed
// gives the same sequence on every run and every platform.
#pragma once

#include <cstdint>

#include "engine/core/math/vector.h"

namespace engine {

class Random {
 public:
  // The whole generator state. Copy it to save the generator, assign it back
  // with set_state to replay the same draws.
  struct State {
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;
    std::uint32_t s3 = 0;
    bool operator==(const State&) const = default;
  };

  // Restarts the generator from a seed. Before the first call the generator
  // behaves as if seeded with 0.
  static void InitState(int seed);
  static State state();
  // An all-zero state (which xorshift cannot leave) is replaced by the state
  // of seed 0.
  static void set_state(const State& state);

  // An integer in [min, max): max is never returned. When max <= min the
  // range is empty and min is returned (one draw is still consumed).
  static int Range(int min, int max);
  // A float between min and max, both ends included: min + (max - min) * u
  // with u = value(). When max < min the result lies in [max, min].
  static float Range(float min, float max);
  // A float in [0, 1], both ends included (multiples of 1 / (2^23 - 1)).
  static float value();

  // A point inside (or on) the unit disc, uniform over its area.
  static Vector2 insideUnitCircle();
  // A point inside (or on) the unit ball, uniform over its volume.
  static Vector3 insideUnitSphere();
  // A point on the unit sphere, uniform over its surface.
  static Vector3 onUnitSphere();
  // A rotation drawn uniformly over all rotations (a unit quaternion).
  static glm::quat rotation();
  // The same as rotation(): both are uniform.
  static glm::quat rotationUniform();

  // The next raw 32-bit output; every draw above is built on it.
  static std::uint32_t NextUInt();
};

}  // namespace engine
