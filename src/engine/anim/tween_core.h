// TweenCore: the shared state machine behind every tween and sequence — the
// delay, the loops, the ease, the callbacks and the moves along its time.
// Game code holds tweens through the handles of tween.h; the tween manager
// owns the cores of the tweens that run on their own, a sequence owns the
// cores it holds.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/anim/ease.h"
#include "engine/anim/tween_types.h"
#include "engine/core/async_operation.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/object.h"

namespace engine::detail {

class SequenceCore;

// Which callbacks a move fires. Silent moves (Goto, rewinds) fire none,
// except the top-level tween's own OnComplete when the move lands on its end.
enum class TweenFire { All, Silent };

class TweenCore {
 public:
  virtual ~TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  // --- settings ---
  double duration = 0.0;  // one loop, seconds (0 or more)
  float delay = 0.0f;     // seconds before the first start
  int loops = 1;          // -1: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> curve;  // used in place of `ease` when set
  bool unscaled = false;
  bool autoKill = true;
  bool relative = false;
  TweenId id;
  Ref<Object> target;
  bool hasTarget = false;
  TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;

  // --- state ---
  bool killed = false;
  bool nested = false;      // driven by a sequence
  bool playing = true;
  bool complete = false;
  bool started = false;     // start values read
  bool startFired = false;  // OnStart called
  bool touched = false;     // updated at least once by the manager (no longer nestable)
  double delayElapsed = 0.0;
  double position = 0.0;    // seconds past the delay, loops included
  int completedLoops = 0;
  std::uint32_t generation = 0;  // bumped by every control call that moves or ends the tween
  SequenceCore* parent = nullptr;
  AsyncOperationPtr waiter;

  virtual bool IsSequence() const { return false; }
  // Loops of 0 read as 1.
  int LoopCount() const { return loops == 0 ? 1 : loops; }
  bool InfiniteLoops() const { return loops < 0; }
  // The whole length of the tween without its delay; infinite with endless loops.
  double FullDuration() const;
  bool TargetGone() const { return hasTarget && !target.get(); }
  bool IsPlaying() const;
  float EasedFraction(float linear) const;

  // One frame of a top-level tween: the delay, then the move by `dt`.
  void Tick(double dt);
  // Moves to a position (seconds past the delay, loops included), applying
  // values and firing callbacks as `fire` says. Inside a sequence a position
  // below 0 means "before the start" (a zero-length tween then shows its start).
  void MoveTo(double pos, TweenFire fire);

  // --- control (top-level tweens only; nested ones are driven by their sequence) ---
  void Kill(bool complete);
  // Marks the tween killed; callbacks run only when `withCallback` (OnKill).
  void KillNow(bool withCallback);
  void Complete();
  void Restart(bool includeDelay);
  void Goto(double pos, bool andPlay);
  // Turns the tween into a "from" tween: it shows the end value at once and
  // plays back to the current value. False when the tween can't.
  bool MakeFrom(bool isRelative);

  // Frees what callbacks and value accessors hold (called once the manager
  // drops a killed tween).
  virtual void ReleaseResources();

 protected:
  TweenCore() = default;

  // Reads the start values, the first time the tween starts; false when its
  // target is gone.
  virtual bool Startup() { return !TargetGone(); }
  // Shows loop `loopIndex` at `loopTime` seconds into it, `fraction` (0..1) of its length.
  virtual void ApplyAt(int loopIndex, double loopTime, double fraction, TweenFire fire);
  // Value tweens: shows the value `eased` of the way from start to end, with
  // `increments` whole end-minus-start steps added (incremental loops);
  // `linear` is the uneased fraction.
  virtual void ApplyEased(int increments, float eased, float linear) {
    (void)increments;
    (void)eased;
    (void)linear;
  }
  // Back to the start values without callbacks (Restart).
  virtual void Rewind();
  // Called once when the tween is killed (sequences kill what they hold).
  virtual void OnKilled() {}
  // Swaps the start and end values after Startup (From); false when unsupported.
  virtual bool SwapStartAndEnd() { return false; }
  // Calls a callback; false when the tween was killed or moved meanwhile.
  bool Call(const TweenCallback& callback, std::uint32_t gen);

 private:
  void FinishWaiter();
};

}  // namespace engine::detail
