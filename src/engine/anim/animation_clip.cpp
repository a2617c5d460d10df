/*
 * Turns a clip's stored keys into values and an open-ended play time into a time inside the clip.
 * Dimension reads the numbers per key off the property name, and Check and Evaluate both build on
 * it, so they agree that a curve holds keys × groups × dimension floats. Evaluate finds the two
 * keys around the time and interpolates by step, line, arc or Hermite spline. It validates nothing
 * itself, so a curve has to pass Check first; usable() runs that test over the clip's curves and
 * keeps the verdicts.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A three-number property thus takes 9 floats per cubic key and 3 per key otherwise.
int Groups(const ClipCurve& c) { return c.interpolation == ClipInterpolation::CubicSpline ? 3 : 1; }

// Hermite basis between two keys, as glTF defines cubic splines:
// p(t) = (2t^3 - 3t^2 + 1) v0 + (t^3 - 2t^2 + t) dt b0 + (-2t^3 + 3t^2) v1 + (t^3 - t^2) dt a1
float Hermite(float v0, float out0, float v1, float in1, float dt, float t) {
  const float t2 = t * t, t3 = t2 * t;
  // The tangents are slopes per second, so dt scales them to the 0..1 segment. At t = 0 just v0 is
  // left and at t = 1 just v1, so neighbouring segments meet at their shared key.
  return (2 * t3 - 3 * t2 + 1) * v0 + (t3 - 2 * t2 + t) * dt * out0 + (-2 * t3 + 3 * t2) * v1 + (t3 - t2) * dt * in1;
}

void NormalizeQuat(float* q) {
  const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // A quaternion this short has no usable direction; it becomes the identity instead of being
  // divided by almost zero.
  if (n < 1e-12f) {
    q[0] = q[1] = q[2] = 0.0f;
    q[3] = 1.0f;
    return;
  }
  for (int i = 0; i < 4; ++i) q[i] /= n;
}

}  // namespace

float AnimationClip::Length() const {
  // A positive length wins even when keys or events lie beyond it.
  if (length > 0.0f) return length;
  float end = 0.0f;
  for (const ClipCurve& c : curves)
    if (!c.times.empty()) end = std::max(end, c.times.back());
  for (const ClipEvent& e : events) end = std::max(end, e.time);
  return end;
}

float AnimationClip::Wrap(float time, float len, WrapMode mode) {
  if (len <= 0.0f || !std::isfinite(time)) return 0.0f;
  switch (mode) {
    case WrapMode::Loop: {
      // fmod keeps the sign of the time, so backward play needs the shift: with len 2, time -0.5
      // becomes 1.5.
      float t = std::fmod(time, len);
      if (t < 0.0f) t += len;
      return t;
    }
    case WrapMode::PingPong: {
      // One period is there and back, twice the length: with len 2, time 3 lies on the way back
      // and shows 1.
      float t = std::fmod(time, 2.0f * len);
      if (t < 0.0f) t += 2.0f * len;
      return t > len ? 2.0f * len - t : t;
    }
    default: return std::clamp(time, 0.0f, len);
  }
}

int AnimationClip::Dimension(const ClipCurve& c) {
  const std::string_view p = c.property;
  if (p == "localPosition" || p == "localScale" || p == "localEulerAngles") return 3;
  if (p == "localRotation") return 4;
  if (p == "active") return 1;
  // 11 is the length of the prefix; a bare prefix names no shape and is refused.
  if (StartsWith(p, "blendShape.")) return p.size() > 11 ? 1 : 0;
  const std::size_t dot = p.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == p.size()) return 0;
  if (StartsWith(p, "material.")) {
    // The name doesn't tell a float from a colour, so the data decides: 2 linear keys with 8
    // values make a colour. Other ratios count as a float, and Check then reports the count: 6
    // values for 2 keys, 2 expected.
    const std::size_t per = c.times.size() * static_cast<std::size_t>(Groups(c));
    if (per == 0) return 1;
    const std::size_t d = c.values.size() / per;
    return d == 4 ? 4 : 1;
  }
  return 1;  // a float field of a component: "Type.field"
}

bool AnimationClip::Check(const ClipCurve& c, std::string* problem) {
  const int d = Dimension(c);
  if (d == 0) {
    *problem = "the property '" + c.property + "' can't be animated";
    return false;
  }
  if (c.times.empty()) {
    *problem = "it has no keys";
    return false;
  }
  for (std::size_t i = 0; i < c.times.size(); ++i) {
    // Equal neighbouring times are allowed and make a jump. NaN needs its own test, because
    // comparing with it is false and would pass as ordered.
    if (!std::isfinite(c.times[i]) || (i > 0 && c.times[i] < c.times[i - 1])) {
      *problem = "its key times are not in ascending order";
      return false;
    }
  }
  const std::size_t want = c.times.size() * static_cast<std::size_t>(d * Groups(c));
  if (c.values.size() != want) {
    *problem = "it has " + std::to_string(c.values.size()) + " values for " + std::to_string(c.times.size()) +
               " keys (" + std::to_string(want) + " expected)";
    return false;
  }
  return true;
}

void AnimationClip::Evaluate(const ClipCurve& c, float time, float* out) {
  const int d = Dimension(c);
  const int groups = Groups(c);
  const std::size_t n = c.times.size();
  const bool rotation = c.property == "localRotation";
  // The value of key k (group 1 of a cubic spline).
  auto value = [&](std::size_t k, int i) { return c.values[(k * groups + (groups == 3 ? 1 : 0)) * d + i]; };
  // Outside the keys the end values hold, without extrapolation. The code below can then count on
  // a later key k + 1.
  if (n == 1 || time <= c.times.front()) {
    for (int i = 0; i < d; ++i) out[i] = value(0, i);
    return;
  }
  if (time >= c.times.back()) {
    for (int i = 0; i < d; ++i) out[i] = value(n - 1, i);
    return;
  }
  // The key at or before `time`.
  const std::size_t k =
      static_cast<std::size_t>(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin()) - 1;
  // upper_bound skips past equal times, so k is the last key of a jump: keys at 0, 1, 1, 2 sampled
  // at 1 give k = 2.
  const float t0 = c.times[k], t1 = c.times[k + 1];
  const float dt = t1 - t0;
  const float u = dt > 0.0f ? (time - t0) / dt : 0.0f;
  switch (c.interpolation) {
    case ClipInterpolation::Step:
      for (int i = 0; i < d; ++i) out[i] = value(k, i);
      return;
    case ClipInterpolation::Linear:
      if (rotation) {
        // Spherical, along the shorter arc.
        float a[4], b[4];
        float dot = 0.0f;
        for (int i = 0; i < 4; ++i) {
          a[i] = value(k, i);
          b[i] = value(k + 1, i);
          dot += a[i] * b[i];
        }
        // q and -q are the same rotation; negating one end keeps the path from going the long way
        // round.
        if (dot < 0.0f) {
          dot = -dot;
          for (float& x : b) x = -x;
        }
        // Nearly equal rotations keep these linear weights, since sin(theta) below would come
        // close to zero as a divisor.
        float wa = 1.0f - u, wb = u;
        if (dot < 0.9995f) {
          const float theta = std::acos(std::min(dot, 1.0f));
          const float s = std::sin(theta);
          wa = std::sin((1.0f - u) * theta) / s;
          wb = std::sin(u * theta) / s;
        }
        for (int i = 0; i < 4; ++i) out[i] = wa * a[i] + wb * b[i];
        NormalizeQuat(out);
        return;
      }
      for (int i = 0; i < d; ++i) out[i] = value(k, i) + (value(k + 1, i) - value(k, i)) * u;
      return;
    case ClipInterpolation::CubicSpline:
      for (int i = 0; i < d; ++i) {
        const float out0 = c.values[(k * 3 + 2) * d + i];
        const float in1 = c.values[((k + 1) * 3 + 0) * d + i];
        out[i] = Hermite(value(k, i), out0, value(k + 1, i), in1, dt, u);
      }
      // The four components were splined separately, so their length has drifted from 1.
      if (rotation) NormalizeQuat(out);
      return;
  }
}

const std::vector<char>& AnimationClip::usable() const {
  // The verdicts stand while the number of curves is unchanged; adding or removing a curve checks
  // and logs them afresh.
  if (checked_ && usable_.size() == curves.size()) return usable_;
  checked_ = true;
  usable_.assign(curves.size(), 0);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    std::string problem;
    if (Check(curves[i], &problem))
      usable_[i] = 1;
    else
      Debug::LogError("AnimationClip '" + name() + "': curve " + std::to_string(i) + " ('" + curves[i].path + "' " +
                      curves[i].property + ") is left out: " + problem);
  }
  return usable_;
}

}  // namespace engine
