/*
 * Animates single values through accessor functions. MakeValueTween checks the accessors, builds
 * the core and hands it to RegisterNew, which fills in the defaults before the manager sees it.
 * Startup later reads the start value and settles the end; from then on ApplyEased computes a
 * value from that pair and passes it to the setter. Interpolate, Offset and Increment hold the
 * arithmetic, with specialisations where int or Quaternion needs its own.
 */
#include "engine/anim/tween_value.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/tween.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"

namespace engine::detail {

namespace {

// The factor is not clamped, so an ease that overshoots carries through: from 0 to 10, 1.1 gives
// 11.
template <class T>
T Interpolate(const T& a, const T& b, float e) {
  return a + (b - a) * e;
}
template <>
int Interpolate<int>(const int& a, const int& b, float e) {
  double v = std::nearbyint(static_cast<double>(a) + (static_cast<double>(b) - a) * e);  // halves to even
  // Written as a negated comparison so that NaN lands here too; casting NaN or an out-of-range
  // double to int is undefined.
  if (!(v > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}
template <>
Quaternion Interpolate<Quaternion>(const Quaternion& a, const Quaternion& b, float e) {
  return Quat::SlerpUnclamped(a, b, e);
}

template <class T>
T Offset(const T& base, const T& by) {
  return base + by;
}
template <>
Quaternion Offset<Quaternion>(const Quaternion& base, const Quaternion& by) {
  return Quat::Normalize(base * by);
}

// The value after `k` more whole loops of an incremental tween.
template <class T>
T Increment(const T& v, const T& start, const T& end, int k) {
  return v + (end - start) * static_cast<float>(k);
}
template <>
int Increment<int>(const int& v, const int& start, const int& end, int k) {
  return static_cast<int>(static_cast<long long>(v) + (static_cast<long long>(end) - start) * k);
}
template <>
Quaternion Increment<Quaternion>(const Quaternion& v, const Quaternion& start, const Quaternion& end, int k) {
  float degrees = 0.0f;
  Vector3 axis;
  Quat::ToAngleAxis(end * Quat::Inverse(start), degrees, axis);
  // 270 degrees becomes -90 about the same axis, so added loops turn the short way.
  if (degrees > 180.0f) degrees -= 360.0f;
  return Quat::Normalize(Quat::AngleAxis(degrees * static_cast<float>(k), axis) * v);
}

}  // namespace

template <class T>
bool ValueTweener<T>::Startup() {
  if (TargetGone() || !getter) return false;
  start = getter();
  // endArg stays as given, and the end is worked out from the start just read.
  end = relative ? Offset(start, endArg) : endArg;
  return true;
}

template <class T>
void ValueTweener<T>::ApplyEased(int increments, float eased, float /*linear*/) {
  if (TargetGone() || !setter) return;
  T v = Interpolate(start, end, eased);
  // With start 2, end 5, eased 0.5 and two increments, 3.5 becomes 9.5.
  if (increments != 0) v = Increment(v, start, end, increments);
  setter(v);
}

// Swaps the resolved pair and not endArg, so running Startup again would undo the swap.
template <class T>
bool ValueTweener<T>::SwapStartAndEnd() {
  std::swap(start, end);
  return true;
}

template <class T>
void ValueTweener<T>::ReleaseResources() {
  // Frees whatever the accessors captured; afterwards Startup fails and ApplyEased does nothing.
  getter = nullptr;
  setter = nullptr;
  TweenCore::ReleaseResources();
}

double SanitizeDuration(float duration, const char* what) {
  if (!std::isfinite(duration)) {
    Debug::LogError(std::string("Tweens.") + what + ": the duration is not a finite number; the tween ends at once");
    return 0.0;
  }
  return duration > 0.0f ? static_cast<double>(duration) : 0.0;
}

void RegisterNew(const std::shared_ptr<TweenCore>& core, double duration) {
  TweenManager& m = TweenManager::Get();
  core->duration = duration;
  // Defaults are copied here, so changing them later leaves existing tweens alone.
  if (!core->IsSequence()) core->ease = m.defaultEase;
  core->autoKill = m.defaultAutoKill;
  m.Register(core);
}

template <class T>
Tween MakeValueTween(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration,
                     const char* what) {
  if (!getter || !setter) {
    Debug::LogError(std::string("Tweens.") + what + ": the getter or the setter is empty");
    return Tween();
  }
  auto core = std::make_shared<ValueTweener<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endArg = endValue;
  RegisterNew(core, SanitizeDuration(duration, what));
  return Tween(core);
}

#define ENGINE_TWEEN_VALUE_TYPE(T)                                                                  \
  template class ValueTweener<T>;                                                                   \
  template Tween MakeValueTween<T>(std::function<T()>, std::function<void(T)>, T, float, const char*);
// The template bodies live in this file, so a type added to kTweenable needs a line here or it
// will not link.
ENGINE_TWEEN_VALUE_TYPE(float)
ENGINE_TWEEN_VALUE_TYPE(int)
ENGINE_TWEEN_VALUE_TYPE(Vector2)
ENGINE_TWEEN_VALUE_TYPE(Vector3)
ENGINE_TWEEN_VALUE_TYPE(Vector4)
ENGINE_TWEEN_VALUE_TYPE(Color)
ENGINE_TWEEN_VALUE_TYPE(Quaternion)
#undef ENGINE_TWEEN_VALUE_TYPE

}  // namespace engine::detail
