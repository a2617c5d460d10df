/*
 * Evaluates a colour ramp from two independent key lists, one for colour and one for alpha. The
 * setters clamp and sort their keys before storing them, and Sample's binary search depends on
 * that order. Evaluate samples both lists at the same clamped time and under the same mode, then
 * joins the results.
 */
#include "engine/core/math/gradient.h"

#include <algorithm>
#include <utility>

#include "engine/core/math/mathf.h"

namespace engine {

namespace {

template <typename Key>
void SortKeys(std::vector<Key>& keys) {
  // Clamping comes before sorting because it can create ties: keys given at 1.5 and 1.2 both
  // become 1 and, the sort being stable, stay in the order given.
  for (Key& k : keys) k.time = Mathf::Clamp01(k.time);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Evaluates sorted keys at t: value(key) reads a key, mix(a, b, f) blends two.
template <typename Key, typename Value, typename Read, typename Mix>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Read value, Mix mix) {
  // The first key at or after t.
  auto next = std::lower_bound(keys.begin(), keys.end(), t,
                               [](const Key& k, float time) { return k.time < time; });
  // Past the last key its value holds. The list must not be empty here, which Evaluate checks
  // before calling.
  if (next == keys.end()) return value(keys.back());
  if (mode == GradientMode::Fixed || next == keys.begin() || next->time == t) return value(*next);
  auto previous = next - 1;
  // The time now lies strictly between the two keys, so the divisor is above zero. Keys at 0.2 and
  // 0.6 with t = 0.3 give f = 0.25.
  float f = (t - previous->time) / (next->time - previous->time);
  return mix(value(*previous), value(*next), f);
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{GradientColorKey(Color::white(), 0.0f), GradientColorKey(Color::white(), 1.0f)},
      alphaKeys_{GradientAlphaKey(1.0f, 0.0f), GradientAlphaKey(1.0f, 1.0f)} {}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
  set_colorKeys(std::move(colorKeys));
  set_alphaKeys(std::move(alphaKeys));
}

void Gradient::set_colorKeys(std::vector<GradientColorKey> keys) {
  SortKeys(keys);
  colorKeys_ = std::move(keys);
}

void Gradient::set_alphaKeys(std::vector<GradientAlphaKey> keys) {
  SortKeys(keys);
  alphaKeys_ = std::move(keys);
}

Color Gradient::Evaluate(float time) const {
  float t = Mathf::Clamp01(time);
  Color c = Color::white();
  if (!colorKeys_.empty()) {
    c = Sample<GradientColorKey, Color>(
        colorKeys_, t, mode, [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::LerpUnclamped(a, b, f); });
  }
  if (!alphaKeys_.empty()) {
    // The alpha list replaces whatever alpha the colour keys carried.
    c.a = Sample<GradientAlphaKey, float>(
        alphaKeys_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return Mathf::LerpUnclamped(a, b, f); });
  } else {
    c.a = 1.0f;
  }
  return c;
}

}  // namespace engine
