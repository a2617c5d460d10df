// Tween and Sequence: the handles game code holds to a tween. A handle stays
// safe to use after its tween has completed or been killed: every call then
// does nothing and the queries read "inactive". A default handle is empty in
// the same way. The setters return the handle, so they chain:
//
//   Tweens::DOMove(transform(), to, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f)
//       .OnComplete([this] { Arrived(); });
//
// Tweens start on their own at the next tween update (after Update, the same
// frame when made during Update); their start values are read then, after
// any delay. Callbacks run on the main thread during that update, or inside
// the control call (Complete, Kill) that triggers them.
#pragma once

#include <memory>

#include "engine/anim/ease.h"
#include "engine/anim/tween_types.h"
#include "engine/core/async_operation.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/object.h"

namespace engine {

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

// The settings, callbacks, controls and queries every tween and sequence
// has. Settings made after a tween started change what is left of it; a
// tween inside a sequence is driven by the sequence, so its own controls
// (Kill, Pause, Play, Complete, Restart, Goto) are refused with a logged error.
template <class Self>
class TweenControls {
 public:
  // Seconds to wait before starting (0 or less: none).
  Self& SetDelay(float seconds);
  // -1 loops forever; 0 reads as 1.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);
  Self& SetEase(Ease ease);
  Self& SetEase(const AnimationCurve& curve);
  // True: runs on unscaled time, so it goes on while the time scale is 0.
  Self& SetUpdate(bool unscaledTime);
  Self& SetId(TweenId id);
  // The object the tween is filed under (Tweens::Kill / Complete /
  // IsTweening). A tween whose target is destroyed is killed without callbacks.
  Self& SetTarget(const Object* target);
  // True (the default): killed once complete. False keeps a complete tween
  // alive for Restart or Goto, until Kill.
  Self& SetAutoKill(bool autoKill = true);

  // When the tween starts playing after its delay (again after Restart).
  Self& OnStart(TweenCallback callback);
  // After every move of the tween, once the value is set.
  Self& OnUpdate(TweenCallback callback);
  // At the end of each loop.
  Self& OnStepComplete(TweenCallback callback);
  // When the last loop ends (also through Complete and Goto).
  Self& OnComplete(TweenCallback callback);
  // When the tween is killed (by Kill or by auto-kill), not when its target dies.
  Self& OnKill(TweenCallback callback);

  // Complete first when `complete` (a tween with endless loops can't complete).
  void Kill(bool complete = false) const;
  // Jumps to the end: values, callbacks of the way (a sequence's inner
  // callbacks too), OnComplete. No effect on endless loops.
  void Complete() const;
  void Pause() const;
  void Play() const;
  // Back to the start values and playing again, the delay included or not.
  void Restart(bool includeDelay = true) const;
  // Jumps to `position` seconds (past the delay, loops included) without
  // callbacks, except OnComplete when it lands on the end; then plays or pauses.
  void Goto(float position, bool andPlay = false) const;

  // Not killed (a complete tween kept by SetAutoKill(false) is active).
  bool IsActive() const;
  // Active, not paused and not complete (a delay still running counts as playing).
  bool IsPlaying() const;
  bool IsComplete() const;
  // Seconds, without the delay; with endless loops and includeLoops, infinity.
  float Duration(bool includeLoops = true) const;
  // Seconds played past the delay: in total, or within the current loop.
  float Elapsed(bool includeLoops = true) const;
  float Delay() const;
  int Loops() const;
  int CompletedLoops() const;
  const Object* target() const;
  // Completes when the tween completes or is killed (at once if it already
  // has); a routine can co_await it.
  AsyncOperationPtr WaitForCompletion() const;

  const std::shared_ptr<detail::TweenCore>& core() const { return core_; }
  friend bool operator==(const TweenControls& a, const TweenControls& b) { return a.core_ == b.core_; }

 protected:
  TweenControls() = default;
  explicit TweenControls(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  // The core when the tween can still be changed, else null.
  detail::TweenCore* Live() const;
  // Live and not driven by a sequence; logs the refusal for nested tweens.
  detail::TweenCore* Controllable(const char* what) const;
  Self& self() { return static_cast<Self&>(*this); }

  std::shared_ptr<detail::TweenCore> core_;
};

class Tween : public TweenControls<Tween> {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : TweenControls(std::move(core)) {}

  // The end value is an offset from the start value (for rotations: turned
  // by it). Takes effect when set before the tween starts.
  Tween& SetRelative(bool relative = true);
  // Plays from the given end value (from the current value + it when
  // relative) back to the current value; the target shows the from value at once.
  Tween& From(bool isRelative = false);
};

class Sequence : public TweenControls<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::SequenceCore> core);

  // Adding works until the sequence starts. A tween can be added to one
  // sequence, once, before it has started; its delay becomes a gap before it
  // on the timeline, and it may not loop forever (it then plays once).
  // After the last item's end.
  Sequence& Append(const Tween& tween);
  // At the start time of the tween last appended, inserted, prepended or joined.
  Sequence& Join(const Tween& tween);
  // At `atPosition` seconds; the sequence grows if the tween ends later.
  Sequence& Insert(float atPosition, const Tween& tween);
  // At the start, moving everything else later by the tween's length.
  Sequence& Prepend(const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  // A callback at the current end, at a time, or at the start.
  Sequence& AppendCallback(TweenCallback callback);
  Sequence& InsertCallback(float atPosition, TweenCallback callback);
  Sequence& PrependCallback(TweenCallback callback);

  // A sequence is a tween: it can be nested in another sequence.
  operator Tween() const { return Tween(core_); }

 private:
  detail::SequenceCore* Seq() const;
};

}  // namespace engine
