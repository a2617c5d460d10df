// Scalar maths for game code: constants, clamps, interpolation, angles in
// degrees, rounding (nearest rounds halves to even), smoothing and noise.
#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine {

struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // The smallest positive float (a denormal), as game code expects of this name.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

  // Interpolation. Lerp clamps t to [0, 1]; InverseLerp is 0 when a == b.
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }
  // Hermite ease between from and to, t clamped.
  static float SmoothStep(float from, float to, float t);

  static constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  // t wrapped into [0, length); 0 for a length of 0 or less.
  static float Repeat(float t, float length);
  // t bounced between 0 and length.
  static float PingPong(float t, float length);
  static float MoveTowards(float current, float target, float maxDelta);

  // Angles in degrees. DeltaAngle is the shortest signed difference, in [-180, 180].
  static float DeltaAngle(float current, float target);
  static float LerpAngle(float a, float b, float t);
  static float MoveTowardsAngle(float current, float target, float maxDelta);

  // Critically damped spring toward target; velocity is carried between calls.
  // A time step of 0 or less leaves current and velocity as they are.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float maxSpeed, float deltaTime);

  // True when a and b differ by less than a millionth of the larger one.
  static bool Approximately(float a, float b);

  // Rounding to nearest rounds halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
  static float Round(float f);
  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }
  // The int conversions saturate at the int range and give 0 for NaN.
  static int RoundToInt(float f);
  static int FloorToInt(float f);
  static int CeilToInt(float f);

  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }  // 1 for 0
  static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
  static constexpr int Abs(int v) { return v < 0 ? -v : v; }
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  // 0 for an empty list.
  static float Min(std::initializer_list<float> values);
  static float Max(std::initializer_list<float> values);
  static int Min(std::initializer_list<int> values);
  static int Max(std::initializer_list<int> values);

  static float Sqrt(float f) { return std::sqrt(f); }
  static float Pow(float f, float p) { return std::pow(f, p); }
  static float Exp(float power) { return std::exp(power); }
  static float Log(float f) { return std::log(f); }
  static float Log(float f, float base) { return std::log(f) / std::log(base); }
  static float Log10(float f) { return std::log10(f); }
  // Trigonometry works in radians, as the names promise.
  static float Sin(float f) { return std::sin(f); }
  static float Cos(float f) { return std::cos(f); }
  static float Tan(float f) { return std::tan(f); }
  static float Asin(float f) { return std::asin(f); }
  static float Acos(float f) { return std::acos(f); }
  static float Atan(float f) { return std::atan(f); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }

  // Gradient noise on a fixed lattice, deterministic, in [0, 1] (0.5 on integer points).
  static float PerlinNoise(float x, float y);

  static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  // The smallest power of two >= value; 0 for values <= 0 or above 2^30.
  static int NextPowerOfTwo(int value);
  // The nearest power of two (ties go up); 0 for values <= 0.
  static int ClosestPowerOfTwo(int value);

  // sRGB transfer curves for colour channels.
  static float GammaToLinearSpace(float value);
  static float LinearToGammaSpace(float value);
};

}  // namespace engine
