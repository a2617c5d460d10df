// SequenceCore: a timeline of tweens, nested sequences and callbacks, each at
// its own start time, played as one tween (with its own delay, loops and
// ease). Items are kept in start-time order; a move forward drives them in
// that order and a move backward in reverse, so that overlapping tweens of
// one value leave the right one in place.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/tween_core.h"

namespace engine::detail {

class SequenceCore final : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }
  ~SequenceCore() override;

  struct Item {
    double at = 0.0;
    std::shared_ptr<TweenCore> tween;  // null for a callback
    TweenCallback callback;
  };

  bool IsSequence() const override { return true; }
  const std::vector<Item>& items() const { return items_; }

  // Each returns false (after logging why) when nothing was added. `what`
  // names the call in the messages.
  bool Insert(double at, const std::shared_ptr<TweenCore>& tween, const char* what);
  bool Append(const std::shared_ptr<TweenCore>& tween);
  bool Join(const std::shared_ptr<TweenCore>& tween);
  bool Prepend(const std::shared_ptr<TweenCore>& tween);
  bool AppendInterval(double seconds);
  bool PrependInterval(double seconds);
  bool InsertCallback(double at, TweenCallback callback, const char* what);
  bool AppendCallback(TweenCallback callback);
  bool PrependCallback(TweenCallback callback);

  void ReleaseResources() override;

 protected:
  void ApplyAt(int loopIndex, double loopTime, double fraction, TweenFire fire) override;
  void Rewind() override;
  void OnKilled() override;

 private:
  bool CanChange(const char* what) const;
  bool Accepts(const std::shared_ptr<TweenCore>& tween, const char* what) const;
  void Adopt(double at, const std::shared_ptr<TweenCore>& tween, bool atFront);
  void Shift(double seconds);
  // The item's length on the timeline.
  static double Span(const TweenCore& tween) { return tween.FullDuration(); }
  // Drives the items from timeline time `from` to `to`; false when this
  // sequence was killed or moved by a callback meanwhile.
  bool MoveTimeline(double from, double to, TweenFire fire, std::uint32_t gen);

  std::vector<Item> items_;
  double lastInsert_ = 0.0;  // where Join puts the next tween
  int lastLoop_ = 0;
  double lastTime_ = -1.0;   // timeline time last shown; below 0: before the start
};

}  // namespace engine::detail
