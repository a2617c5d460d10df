#include "engine/core/random.h"

#include <cmath>

namespace engine {
namespace {

// One step of splitmix64: nearby seeds (the game seeds with milliseconds)
// give unrelated words, so even the first draws of close seeds differ.
std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Random::State StateFromSeed(int seed) {
  std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
  const std::uint64_t a = SplitMix64(x);
  const std::uint64_t b = SplitMix64(x);
  Random::State s;
  s.s0 = static_cast<std::uint32_t>(a);
  s.s1 = static_cast<std::uint32_t>(a >> 32);
  s.s2 = static_cast<std::uint32_t>(b);
  s.s3 = static_cast<std::uint32_t>(b >> 32);
  if (s == Random::State{}) s.s3 = 1u;  // xorshift cannot leave the all-zero state
  return s;
}

Random::State& Current() {
  static Random::State state = StateFromSeed(0);
  return state;
}

// A float in [-1, 1], both ends included.
float Signed() { return Random::value() * 2.0f - 1.0f; }

// Squares and sums are taken in double: the square of a float is exact there,
// so the sums round once whether or not the compiler fuses multiply-adds, and
// the accept/reject decisions below are the same on every platform.
double SquaredLength(double x, double y) { return x * x + y * y; }
double SquaredLength(double x, double y, double z) { return (x * x + y * y) + z * z; }

// Below this squared length a sample is too short to normalise reliably.
constexpr double kMinSquaredLength = 1e-12;

glm::quat UniformRotation() {
  // Rejection inside the 4-ball, then normalised: uniform over unit quaternions.
  for (;;) {
    const double x = Signed(), y = Signed(), z = Signed(), w = Signed();
    const double len2 = (SquaredLength(x, y) + z * z) + w * w;
    if (len2 > 1.0 || len2 < kMinSquaredLength) continue;
    const double inv = 1.0 / std::sqrt(len2);
    return glm::quat(static_cast<float>(w * inv), static_cast<float>(x * inv), static_cast<float>(y * inv),
                     static_cast<float>(z * inv));
  }
}

}  // namespace

void Random::InitState(int seed) { Current() = StateFromSeed(seed); }

Random::State Random::state() { return Current(); }

void Random::set_state(const State& state) {
  if (state == State{}) {
    Current() = StateFromSeed(0);
  } else {
    Current() = state;
  }
}

std::uint32_t Random::NextUInt() {
  State& s = Current();
  std::uint32_t t = s.s0 ^ (s.s0 << 11);
  s.s0 = s.s1;
  s.s1 = s.s2;
  s.s2 = s.s3;
  s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
  return s.s3;
}

int Random::Range(int min, int max) {
  const std::uint32_t r = NextUInt();
  if (max <= min) return min;
  // Multiply-shift maps the 32-bit draw onto the span with one draw per call.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  const std::uint64_t offset = (static_cast<std::uint64_t>(r) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

float Random::Range(float min, float max) {
  const float u = value();
  // The product of two floats is exact in double, so a fused multiply-add
  // gives the same result as a separate multiply and add.
  const double d = static_cast<double>(max - min);
  float result = static_cast<float>(d * static_cast<double>(u) + static_cast<double>(min));
  // Rounding must not step outside the range.
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  if (result < lo) result = lo;
  if (result > hi) result = hi;
  return result;
}

float Random::value() {
  constexpr std::uint32_t kMask = 0x7FFFFFu;  // 23 bits: every multiple is exact in a float
  return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    const float x = Signed(), y = Signed();
    if (SquaredLength(x, y) <= 1.0) return Vector2(x, y);
  }
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    const float x = Signed(), y = Signed(), z = Signed();
    if (SquaredLength(x, y, z) <= 1.0) return Vector3(x, y, z);
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    const double x = Signed(), y = Signed(), z = Signed();
    const double len2 = SquaredLength(x, y, z);
    if (len2 > 1.0 || len2 < kMinSquaredLength) continue;
    const double inv = 1.0 / std::sqrt(len2);
    return Vector3(static_cast<float>(x * inv), static_cast<float>(y * inv), static_cast<float>(z * inv));
  }
}

glm::quat Random::rotation() { return UniformRotation(); }

glm::quat Random::rotationUniform() { return UniformRotation(); }

}  // namespace engine
