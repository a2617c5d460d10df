/*
 * Scalar helpers for wrapping, easing, rounding, noise and colour curves. None of them keeps
 * state: SmoothDamp's velocity lives with the caller, and PerlinNoise reads a fixed table. The
 * angle functions rest on DeltaAngle, which rests on Repeat, and the int roundings share
 * ToIntSaturated. Many guard odd input first, so that later divisions, shifts and casts stay in
 * range.
 */
#include "engine/core/math/mathf.h"

#include <climits>

#include "engine/core/math/noise_tables.h"

namespace engine {

namespace {

int ToIntSaturated(float f) {
  if (std::isnan(f)) return 0;
  // INT_MAX has no exact float, so the test uses 2^31, the first value that no longer fits.
  // Casting an out-of-range float to int is undefined.
  if (f >= 2147483648.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

// Quintic ease whose slope and curvature are zero at 0 and 1, so noise joins smoothly across cell
// borders.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Dot product of the offset (x, y) with one of eight lattice gradients:
// the four axes and the four diagonals.
float Gradient(int hash, float x, float y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

// The lattice cell of a coordinate, wrapped to the table's period of 256.
int LatticeCell(double c) { return static_cast<int>(c - 256.0 * std::floor(c / 256.0)) & 255; }

}  // namespace

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::Repeat(float t, float length) {
  // Written as a negation so that a NaN length is caught as well.
  if (!(length > 0.0f)) return 0.0f;
  // floor rounds down for negative t too, so -1 with length 3 gives 2 where a plain remainder
  // would give -1.
  float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on length; the result stays below it.
  return r >= length ? 0.0f : Clamp(r, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // One period is there and back: t = 4 with length 3 wraps to 4 within 6, and 3 - |4 - 3| = 2.
  return length - std::fabs(t - length);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  // Returning target itself makes the last step land on it exactly. A negative maxDelta moves away
  // from it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // More than half a turn is shorter the other way: 10 to 350 is 340, so -20. Exactly 180 stays
  // positive.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  // Within reach the caller's own target comes back, not current + delta: from 350 to 10 with
  // maxDelta 30 the result is 10, not 370.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance is what enforces maxSpeed. target then moves to match, which is why
  // originalTarget was saved.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the original target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = 0.0f;
  }
  return output;
}

bool Mathf::Approximately(float a, float b) {
  // The tiny absolute floor matters near zero: with a strict comparison, 0 and 0 would otherwise
  // not count as close.
  return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::Round(float f) {
  if (!std::isfinite(f)) return f;
  float low = std::floor(f);
  float diff = f - low;  // exact: the fractional bits of f
  float r;
  if (diff < 0.5f) {
    r = low;
  } else if (diff > 0.5f) {
    r = low + 1.0f;
  } else {
    // A tie goes to the even neighbour: -2.5 has low = -3, which is odd, so the result is -2.
    r = std::fmod(low, 2.0f) == 0.0f ? low : low + 1.0f;
  }
  // A zero result takes the sign of f, so -0.3 gives -0.
  return r == 0.0f ? std::copysign(0.0f, f) : r;
}

int Mathf::RoundToInt(float f) { return ToIntSaturated(Round(f)); }
int Mathf::FloorToInt(float f) { return ToIntSaturated(std::floor(f)); }
int Mathf::CeilToInt(float f) { return ToIntSaturated(std::ceil(f)); }

float Mathf::Min(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  // Seeding with the first element rather than 0 keeps an all-positive list from yielding 0.
  float m = *values.begin();
  for (float v : values) m = Min(m, v);
  return m;
}

float Mathf::Max(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  float m = *values.begin();
  for (float v : values) m = Max(m, v);
  return m;
}

int Mathf::Min(std::initializer_list<int> values) {
  if (values.size() == 0) return 0;
  int m = *values.begin();
  for (int v : values) m = Min(m, v);
  return m;
}

int Mathf::Max(std::initializer_list<int> values) {
  if (values.size() == 0) return 0;
  int m = *values.begin();
  for (int v : values) m = Max(m, v);
  return m;
}

float Mathf::PerlinNoise(float x, float y) {
  if (!std::isfinite(x)) x = 0.0f;
  if (!std::isfinite(y)) y = 0.0f;
  const auto& p = noise::kPermutation;
  // The cell is found in double and wrapped before it becomes an int, so large coordinates cannot
  // overflow the cast.
  double cellX = std::floor(static_cast<double>(x));
  double cellY = std::floor(static_cast<double>(y));
  int xi = LatticeCell(cellX);
  int yi = LatticeCell(cellY);
  float fx = static_cast<float>(static_cast<double>(x) - cellX);
  float fy = static_cast<float>(static_cast<double>(y) - cellY);
  float u = Fade(fx);
  float v = Fade(fy);
  // Hashes of the four cell corners, first letter for x and second for y. xi + 1 can reach 256 and
  // the sums can go higher, so the table must extend past one period.
  int aa = p[p[xi] + yi];
  int ab = p[p[xi] + yi + 1];
  int ba = p[p[xi + 1] + yi];
  int bb = p[p[xi + 1] + yi + 1];
  // Each corner's gradient takes the offset from that corner, hence the - 1 terms. On integer
  // points all weights and offsets select 0, giving 0.5.
  float bottom = LerpUnclamped(Gradient(aa, fx, fy), Gradient(ba, fx - 1.0f, fy), u);
  float top = LerpUnclamped(Gradient(ab, fx, fy - 1.0f), Gradient(bb, fx - 1.0f, fy - 1.0f), u);
  float n = LerpUnclamped(bottom, top, v);  // within [-1, 1]
  return Clamp01(0.5f + 0.5f * n);
}

int Mathf::NextPowerOfTwo(int value) {
  // Above 2^30 the next doubling would overflow int.
  if (value <= 0 || value > (1 << 30)) return 0;
  int p = 1;
  while (p < value) p <<= 1;
  return p;
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 0) return 0;
  if (value > (1 << 30)) return 1 << 30;
  int next = NextPowerOfTwo(value);
  int previous = next >> 1;
  // 5 is 1 from 4 and 3 from 8, so it gives 4; 6 is a tie and gives 8. An exact power has next
  // equal to value and returns itself.
  return (value - previous < next - value) ? previous : next;
}

float Mathf::GammaToLinearSpace(float value) {
  // The straight part near black also takes negative input, which pow would turn into NaN. Values
  // above 1 pass through the curve unclamped.
  if (value <= 0.04045f) return value / 12.92f;
  return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float Mathf::LinearToGammaSpace(float value) {
  if (value <= 0.0031308f) return value * 12.92f;
  return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace engine
