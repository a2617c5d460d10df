/*
 * Moves a tween along its time and reports what happened on the way. Tick uses up the delay and
 * passes the rest to MoveTo, which Complete and Goto also use; it turns a position into a loop and
 * a fraction, shows the value through ApplyAt, then fires callbacks. Callbacks may kill or move
 * the same tween, so control calls and kills raise `generation`, and a MoveTo that finds it
 * changed stops at once.
 */
#include "engine/anim/tween_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/sequence_core.h"
#include "engine/anim/tween_manager.h"

namespace engine::detail {

namespace {
// At most this many OnStepComplete calls in one move (tiny loops, huge steps).
constexpr int kMaxStepCallbacksPerMove = 1000;
}  // namespace

double TweenCore::FullDuration() const {
  // Tested before endless loops, so an endless tween of zero length has length 0, not infinity.
  if (duration <= 0.0) return 0.0;
  if (InfiniteLoops()) return std::numeric_limits<double>::infinity();
  return duration * LoopCount();
}

bool TweenCore::IsPlaying() const {
  if (killed) return false;
  if (nested) return parent && parent->IsPlaying();
  return playing && !complete;
}

float TweenCore::EasedFraction(float linear) const {
  if (curve) return Eases::Evaluate(*curve, linear);
  if (ease == Ease::Linear) return linear;
  return Eases::Evaluate(ease, linear);
}

bool TweenCore::Call(const TweenCallback& callback, std::uint32_t gen) {
  if (callback) {
    TweenManager& m = TweenManager::Get();
    m.EnterCallback();
    callback();
    m.LeaveCallback();
  }
  return !killed && generation == gen;
}

void TweenCore::Tick(double dt) {
  if (killed || nested) return;
  // Set before the pause test, so a paused tween also stops being nestable after its first update.
  touched = true;
  if (TargetGone()) {
    KillNow(false);
    return;
  }
  if (!playing || complete) return;
  // Written as a negated test so that NaN becomes 0 too.
  if (!(dt > 0.0)) dt = 0.0;
  if (delayElapsed < delay) {
    delayElapsed += dt;
    if (delayElapsed < delay) return;
    // Time beyond the delay is kept: with a delay of 0.5, 0.4 elapsed and a step of 0.3, the tween
    // moves by 0.2.
    dt = delayElapsed - delay;
    delayElapsed = delay;
  }
  // A zero step still lets an unstarted tween read and show its start values.
  if (started && dt <= 0.0) return;
  MoveTo(position + dt, TweenFire::All);
}

void TweenCore::MoveTo(double pos, TweenFire fire) {
  if (killed) return;
  const std::uint32_t gen = generation;
  if (TargetGone()) {
    // Nothing of a dead target is touched, and no callback runs for it.
    if (!nested) KillNow(false);
    return;
  }
  if (!started) {
    if (!Startup()) {
      if (!nested) KillNow(false);
      return;
    }
    started = true;
  }
  const bool all = fire == TweenFire::All;
  // A silent move leaves startFired alone, so OnStart still comes with the next normal move.
  if (all && !startFired) {
    startFired = true;
    if (!Call(onStart, gen)) return;
  }

  const int prevLoops = completedLoops;
  bool reachedEnd = false;
  int loopIndex = 0;
  double loopTime = 0.0;
  double fraction = 0.0;
  if (std::isnan(pos)) pos = 0.0;
  if (duration <= 0.0) {
    // Zero-length loops: the start is already the end (a position before
    // the start, inside a sequence being rewound, shows the start value).
    if (pos < 0.0) {
      completedLoops = 0;
      fraction = 0.0;
    } else {
      reachedEnd = true;
      completedLoops = InfiniteLoops() ? 1 : LoopCount();
      loopIndex = completedLoops - 1;
      fraction = 1.0;
    }
    pos = 0.0;
  } else {
    const double full = FullDuration();
    if (pos < 0.0) pos = 0.0;
    // The end needs its own case: with a duration of 2 and 3 loops, position 6 would floor to loop
    // index 3 at fraction 0, whereas this shows index 2 at fraction 1.
    if (!InfiniteLoops() && pos >= full) {
      pos = full;
      reachedEnd = true;
      completedLoops = LoopCount();
      loopIndex = completedLoops - 1;
      loopTime = duration;
      fraction = 1.0;
    } else {
      const double perSecond = 1.0 / duration;
      double k = std::floor(pos * perSecond);
      constexpr double kMaxLoop = static_cast<double>(std::numeric_limits<int>::max() - 1);
      // Keeps the cast to int in range on endless tweens.
      if (k > kMaxLoop) k = kMaxLoop;
      loopIndex = static_cast<int>(k);
      loopTime = std::clamp(pos - k * duration, 0.0, duration);
      fraction = std::clamp(loopTime * perSecond, 0.0, 1.0);
      completedLoops = loopIndex;
    }
  }
  position = pos;

  ApplyAt(loopIndex, loopTime, fraction, fire);
  // Applying a sequence can run inner callbacks, so the check is needed before this tween's own.
  if (killed || generation != gen) return;
  if (all && !Call(onUpdate, gen)) return;
  if (all) {
    // Negative after a move backward, so no step callback fires then.
    int steps = completedLoops - prevLoops;
    if (steps > kMaxStepCallbacksPerMove) steps = kMaxStepCallbacksPerMove;
    for (int i = 0; i < steps; ++i)
      if (!Call(onStepComplete, gen)) return;
  }
  if (!reachedEnd) {
    complete = false;
    return;
  }
  if (complete) return;
  complete = true;
  if (all || !nested) {
    if (!Call(onComplete, gen)) return;
  }
  FinishWaiter();
  if (autoKill && !nested) KillNow(true);
}

void TweenCore::ApplyAt(int loopIndex, double /*loopTime*/, double fraction, TweenFire /*fire*/) {
  float f = static_cast<float>(fraction);
  // Flipped before easing, so odd loops retrace the same curve: 0.25 becomes 0.75.
  if (loopType == LoopType::Yoyo && (loopIndex & 1)) f = 1.0f - f;
  const int increments = loopType == LoopType::Incremental ? loopIndex : 0;
  ApplyEased(increments, EasedFraction(f), f);
}

void TweenCore::Rewind() {
  if (!started) return;
  ApplyAt(0, 0.0, 0.0, TweenFire::Silent);
}

void TweenCore::FinishWaiter() {
  if (waiter) {
    // Emptied before completing, so a new wait made meanwhile gets its own operation.
    AsyncOperationPtr w = std::move(waiter);
    waiter.reset();
    w->Complete();
  }
}

void TweenCore::KillNow(bool withCallback) {
  if (killed) return;
  // Set before anything else runs, so a nested call to KillNow returns at once.
  killed = true;
  ++generation;
  OnKilled();
  TweenManager::Get().MarkDirty();
  FinishWaiter();
  if (withCallback && onKill) {
    TweenManager& m = TweenManager::Get();
    m.EnterCallback();
    onKill();
    m.LeaveCallback();
  }
}

void TweenCore::Kill(bool completeFirst) {
  if (killed) return;
  if (completeFirst) Complete();
  // Does nothing if Complete already auto-killed the tween, so OnKill fires once.
  KillNow(true);
}

void TweenCore::Complete() {
  if (killed) return;
  if (InfiniteLoops() && duration > 0.0) return;  // an endless tween has no end to go to
  ++generation;
  delayElapsed = delay;
  MoveTo(FullDuration(), TweenFire::All);
}

void TweenCore::Restart(bool includeDelay) {
  if (killed) return;
  ++generation;
  // `started` stays true afterwards, so a restart reuses the start values already read.
  Rewind();
  position = 0.0;
  completedLoops = 0;
  complete = false;
  startFired = false;
  playing = true;
  delayElapsed = includeDelay ? 0.0 : delay;
}

void TweenCore::Goto(double pos, bool andPlay) {
  if (killed) return;
  ++generation;
  delayElapsed = delay;
  MoveTo(pos, TweenFire::Silent);
  // Landing on the end may have auto-killed the tween.
  if (!killed) playing = andPlay;
}

bool TweenCore::MakeFrom(bool isRelative) {
  if (killed || started) return false;
  const bool wasRelative = relative;
  relative = isRelative;
  if (!Startup()) {
    relative = wasRelative;
    return false;
  }
  if (!SwapStartAndEnd()) {
    relative = wasRelative;
    return false;
  }
  // Keeps MoveTo from running Startup again over the swapped values.
  started = true;
  ApplyAt(0, 0.0, 0.0, TweenFire::Silent);
  return true;
}

void TweenCore::ReleaseResources() {
  // A callback may hold a handle to its own tween; clearing it breaks that ownership cycle.
  onStart = nullptr;
  onUpdate = nullptr;
  onStepComplete = nullptr;
  onComplete = nullptr;
  onKill = nullptr;
  curve.reset();
}

}  // namespace engine::detail
