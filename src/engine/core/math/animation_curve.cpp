/*
 * Holds a curve as keys sorted by time and evaluates it with cubic Hermite segments between
 * neighbours. The constructors and factories go through set_keys, which sorts and drops repeated
 * times, while AddKey and MoveKey check for a clash before Insert finds the sorted place.
 * Evaluate's binary search and the division by the segment length both depend on that order and on
 * times being distinct. Times outside the keys are first brought back into range by the wrap
 * modes.
 */
#include "engine/core/math/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/math/mathf.h"

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// With keys from 2 to 6, time 7 gives 3 for Loop, 5 for PingPong and 6 for the clamping default.
// Evaluate calls this only with two or more keys, so the span isn't zero.
float WrapTime(float time, float start, float end, WrapMode mode) {
  float span = end - start;
  switch (mode) {
    case WrapMode::Loop:
      return start + Mathf::Repeat(time - start, span);
    case WrapMode::PingPong:
      return start + Mathf::PingPong(time - start, span);
    default:
      return Mathf::Clamp(time, start, end);
  }
}

float Hermite(const Keyframe& a, const Keyframe& b, float time) {
  float span = b.time - a.time;
  // An infinite tangent on either side holds the left value until the next key. It must be caught
  // here, since infinity times a zero weight would give NaN.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;  // a step
  float s = (time - a.time) / span;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so the span scales them to the 0 to 1 range of s.
  // Halfway the weights are 0.5, 0.125, 0.5 and -0.125: from (0, 0) to (2, 10) with flat tangents,
  // time 1 gives 5.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) { set_keys(keys); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { set_keys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
  // Equal times would divide by zero; set_keys then keeps only the first of the two keys.
  float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
  return AnimationCurve(
      {Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
  return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

void AnimationCurve::set_keys(std::vector<Keyframe> keys) {
  // The sort is stable, so of several keys with the same time the one given first survives the
  // erase.
  std::stable_sort(keys.begin(), keys.end(), EarlierKey);
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
             keys.end());
  keys_ = std::move(keys);
}

bool AnimationCurve::ValidIndex(int index, const char* what) const {
  if (index >= 0 && index < length()) return true;
  Debug::LogError(std::string("AnimationCurve::") + what + ": key index " + std::to_string(index) +
                  " is out of range (the curve has " + std::to_string(length()) + " keys)");
  return false;
}

const Keyframe& AnimationCurve::operator[](int index) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const Keyframe kNone;
  return ValidIndex(index, "operator[]") ? keys_[index] : kNone;
}

// Compares times exactly. An ignoreIndex of -1 leaves no key out.
int AnimationCurve::FindTime(float time, int ignoreIndex) const {
  for (int i = 0; i < length(); ++i) {
    if (i != ignoreIndex && keys_[i].time == time) return i;
  }
  return -1;
}

int AnimationCurve::Insert(const Keyframe& key) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierKey);
  auto inserted = keys_.insert(at, key);  // may reallocate: take begin() after it
  return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

int AnimationCurve::AddKey(const Keyframe& key) {
  // An occupied time is refused with -1, and the existing key stays as it was.
  if (FindTime(key.time, -1) >= 0) return -1;
  return Insert(key);
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (!ValidIndex(index, "MoveKey")) return -1;
  // Copied before the erase, because key may refer to an element of keys_ itself.
  Keyframe moved = key;
  // On a clash the key keeps its old time but takes the new value and tangents.
  if (FindTime(key.time, index) >= 0) moved.time = keys_[index].time;
  keys_.erase(keys_.begin() + index);
  // The index may change: with keys at 0, 1 and 2, moving key 0 to 1.5 returns 1.
  return Insert(moved);
}

void AnimationCurve::RemoveKey(int index) {
  if (!ValidIndex(index, "RemoveKey")) return;
  keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1) return keys_.front().value;
  const float start = keys_.front().time;
  const float end = keys_.back().time;
  if (time < start) time = WrapTime(time, start, end, preWrapMode);
  // A time wrapped by the line above is already in range, so the second mode doesn't act on it as
  // well.
  if (time > end) time = WrapTime(time, start, end, postWrapMode);
  // Written so that a NaN (an infinite time wrapped) reads as the first key.
  if (!(time > start)) return keys_.front().value;
  if (!(time < end)) return keys_.back().value;
  // The segment [keys_[i - 1], keys_[i]) holding time.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  // The two returns above leave only times strictly between the first and last key, so next is
  // neither begin() nor end() and both keys exist.
  return Hermite(*(next - 1), *next, time);
}

}  // namespace engine
