// ValueTweener<T>: a tween of one value read and written through a getter
// and a setter (float, int, Vector2/3/4, Color, Quaternion). The start value
// is read when the tween starts (after its delay), so chained tweens of one
// value pick up where the last one left it.
#pragma once

#include <functional>
#include <memory>

#include "engine/anim/tween_core.h"
#include "engine/core/math/color.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"

namespace engine {
class Tween;
}

namespace engine::detail {

template <class T>
inline constexpr bool kTweenable = std::is_same_v<T, float> || std::is_same_v<T, int> ||
                                   std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                                   std::is_same_v<T, Vector4> || std::is_same_v<T, Color> ||
                                   std::is_same_v<T, Quaternion>;

template <class T>
class ValueTweener final : public TweenCore {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T endArg{};  // the end value as given (an offset when relative)
  T start{};
  T end{};

  void ReleaseResources() override;

 protected:
  bool Startup() override;
  void ApplyEased(int increments, float eased, float linear) override;
  bool SwapStartAndEnd() override;
};

// Makes and registers a value tween (explicitly instantiated for the types
// of kTweenable). A duration below 0 or not finite counts as 0 (logged when
// not finite).
template <class T>
Tween MakeValueTween(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration,
                     const char* what);

// Duration as tweens take it: 0 for negatives, 0 with a logged error for
// NaN or infinity.
double SanitizeDuration(float duration, const char* what);
// Applies the manager's defaults to a new core and registers it.
void RegisterNew(const std::shared_ptr<TweenCore>& core, double duration);

}  // namespace engine::detail
