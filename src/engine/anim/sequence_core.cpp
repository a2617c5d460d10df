/*
 * Arranges tweens and callbacks on one timeline and plays them as a single tween. The building
 * calls fill items_, kept in order of time, and are refused once the sequence has been touched or
 * started. During play ApplyAt turns a loop and a position into a timeline time, and MoveTimeline
 * carries the children from lastTime_ to it and calls what lies between. A lastTime_ of -1 means
 * before the start, so that items at 0 are still ahead. User callbacks may kill or restart the
 * sequence, which ends the move at once.
 */
#include "engine/anim/sequence_core.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"

namespace engine::detail {

namespace {
// At most this many whole loops are played through in one move; beyond that
// the sequence jumps to the loop it lands in.
constexpr int kMaxLoopsPerMove = 64;

void Error(const char* what, const char* problem) {
  Debug::LogError(std::string("Sequence.") + what + ": " + problem);
}
}  // namespace

// Children are shared and may outlive the sequence, so their plain pointers back to it are
// cleared.
SequenceCore::~SequenceCore() {
  for (Item& item : items_)
    if (item.tween) item.tween->parent = nullptr;
}

bool SequenceCore::CanChange(const char* what) const {
  if (killed) return false;
  if (touched || started) {
    Error(what, "the sequence has already started; nothing was added");
    return false;
  }
  return true;
}

// Runs before anything is changed, so a refused tween leaves the timeline as it was.
bool SequenceCore::Accepts(const std::shared_ptr<TweenCore>& tween, const char* what) const {
  if (!CanChange(what)) return false;
  if (!tween) return false;  // a shortcut that failed has logged why already
  if (tween->killed) {
    Error(what, "the tween was killed; nothing was added");
    return false;
  }
  if (tween->nested) {
    Error(what, "the tween already belongs to a sequence; nothing was added");
    return false;
  }
  if (tween->touched || tween->started) {
    Error(what, "the tween has already started; nothing was added");
    return false;
  }
  // Walks from this sequence up through its parents; taking in one of them would close a circle of
  // ownership.
  for (const TweenCore* p = this; p; p = p->parent)
    if (p == tween.get()) {
      Error(what, "a sequence can't hold itself; nothing was added");
      return false;
    }
  return true;
}

// Expects a tween that passed Accepts. The delay moves into the item's time and is zeroed, or it
// would be waited out twice.
void SequenceCore::Adopt(double at, const std::shared_ptr<TweenCore>& tween, bool atFront) {
  TweenCore& t = *tween;
  // The tween's own delay becomes part of its place on the timeline.
  at += t.delay;
  t.delay = 0.0f;
  t.delayElapsed = 0.0;
  // Has to come before Span below, since an endless child would give the timeline no finite
  // length.
  if (t.InfiniteLoops()) {
    Debug::LogWarning("Sequence: a tween inside a sequence can't loop forever; it plays once");
    t.loops = 1;
  }
  t.nested = true;
  t.parent = this;
  t.playing = true;
  TweenManager::Get().MarkDirty();
  Item item{at, tween, nullptr};
  if (atFront) {
    items_.insert(items_.begin(), std::move(item));
  } else {
    // Finds the place after items of equal time, so those keep the order in which they were added.
    auto pos = std::upper_bound(items_.begin(), items_.end(), at,
                                [](double a, const Item& i) { return a < i.at; });
    items_.insert(pos, std::move(item));
  }
  duration = std::max(duration, at + Span(t));
}

// lastInsert_ moves along, so a later Join still lines up with the same tween.
void SequenceCore::Shift(double seconds) {
  for (Item& item : items_) item.at += seconds;
  lastInsert_ += seconds;
  duration += seconds;
}

bool SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& tween, const char* what) {
  if (!Accepts(tween, what)) return false;
  // The negated test sends NaN to 0 as well as negative times.
  if (!(at >= 0.0)) at = 0.0;
  // Recorded without the tween's delay. If a tween with a delay of 0.5 is appended at 2, it sits
  // at 2.5, but a joined one without a delay starts at 2.
  lastInsert_ = at;
  Adopt(at, tween, false);
  return true;
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& tween) { return Insert(duration, tween, "Append"); }

bool SequenceCore::Join(const std::shared_ptr<TweenCore>& tween) {
  if (!Accepts(tween, "Join")) return false;
  Adopt(lastInsert_, tween, false);
  return true;
}

bool SequenceCore::Prepend(const std::shared_ptr<TweenCore>& tween) {
  if (!Accepts(tween, "Prepend")) return false;
  // Read before Adopt clears the delay and cuts endless loops to one. With a delay of 0.5 and a
  // span of 1, the other items move by 1.5 and the new tween sits at 0.5.
  const double span = tween->delay + (tween->InfiniteLoops() ? std::max(tween->duration, 0.0) : Span(*tween));
  Shift(span);
  lastInsert_ = 0.0;
  Adopt(0.0, tween, true);
  return true;
}

bool SequenceCore::AppendInterval(double seconds) {
  if (!CanChange("AppendInterval")) return false;
  // An interval needs no item: the longer duration moves the place where the next Append goes.
  if (seconds > 0.0) duration += seconds;
  return true;
}

bool SequenceCore::PrependInterval(double seconds) {
  if (!CanChange("PrependInterval")) return false;
  if (seconds > 0.0) Shift(seconds);
  return true;
}

// Leaves lastInsert_ alone, so Join after a callback still pairs with the last tween.
bool SequenceCore::InsertCallback(double at, TweenCallback callback, const char* what) {
  if (!CanChange(what)) return false;
  if (!(at >= 0.0)) at = 0.0;
  auto pos = std::upper_bound(items_.begin(), items_.end(), at, [](double a, const Item& i) { return a < i.at; });
  items_.insert(pos, Item{at, nullptr, std::move(callback)});
  duration = std::max(duration, at);
  return true;
}

bool SequenceCore::AppendCallback(TweenCallback callback) {
  return InsertCallback(duration, std::move(callback), "AppendCallback");
}

bool SequenceCore::PrependCallback(TweenCallback callback) {
  if (!CanChange("PrependCallback")) return false;
  items_.insert(items_.begin(), Item{0.0, nullptr, std::move(callback)});
  return true;
}

// Moves the children from one timeline time to another and fires callbacks if fire is All. False
// means that a call killed or restarted the sequence, and the caller must then leave its state
// alone.
bool SequenceCore::MoveTimeline(double from, double to, TweenFire fire, std::uint32_t gen) {
  const bool all = fire == TweenFire::All;
  auto stillOurs = [&] { return !killed && generation == gen; };
  if (to >= from) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Item& item = items_[i];
      if (!item.tween) {
        // A callback fires when the move passes its time (or lands on it).
        if (all && from < item.at && item.at <= to && item.callback)
          if (!Call(item.callback, gen)) return false;
        continue;
      }
      if (to < item.at) continue;  // not reached yet
      TweenCore& t = *item.tween;
      const double span = Span(t);
      // A finished child isn't moved again if the move starts at or after its end.
      if (t.complete && from >= item.at + span) continue;  // over already
      // Limited to the child's span: an item at 2 with span 1 gets 1 when the move goes to 5, so a
      // long step still brings it to its end.
      t.MoveTo(std::min(to - item.at, span), fire);
      if (!stillOurs()) return false;
    }
  } else {
    // Going back runs in reverse order, so when two tweens drive the same value the earlier one
    // has the last word.
    for (std::size_t n = items_.size(); n-- > 0;) {
      const Item& item = items_[n];
      if (!item.tween) {
        if (all && to <= item.at && item.at < from && item.callback)
          if (!Call(item.callback, gen)) return false;
        continue;
      }
      TweenCore& t = *item.tween;
      if (from < item.at || !t.started) continue;  // never reached
      // Can be negative: with to at -1, an item at 2 is moved to -3, before its own start.
      t.MoveTo(std::min(to - item.at, Span(t)), fire);
      if (!stillOurs()) return false;
    }
  }
  return true;
}

void SequenceCore::ApplyAt(int loopIndex, double loopTime, double fraction, TweenFire fire) {
  const std::uint32_t gen = generation;
  const double length = duration;
  const bool yoyo = loopType == LoopType::Yoyo;
  const bool linear = !curve && ease == Ease::Linear;
  // Timeline time of a loop's position, in seconds (kept in double when
  // linear, so that items and callbacks land exactly on their times).
  auto timeOf = [&](int loop, double seconds, double f) {
    const bool back = yoyo && (loop & 1);
    // An odd yoyo loop runs from the end: with a length of 4, one second into it is timeline time
    // 3. The clamp keeps eases that overshoot within the timeline.
    if (linear) return std::clamp(back ? length - seconds : seconds, 0.0, length);
    if (back) f = 1.0 - f;
    return std::clamp(static_cast<double>(EasedFraction(static_cast<float>(f))) * length, 0.0, length);
  };

  if (loopIndex < lastLoop_) {
    // Back to an earlier loop (Goto): rewind everything, then play forward.
    if (!MoveTimeline(lastTime_, -1.0, TweenFire::Silent, gen)) return;
    lastLoop_ = loopIndex;
    lastTime_ = -1.0;
  }
  int played = 0;
  while (lastLoop_ < loopIndex) {
    // From loop 0 to loop 100, loops 0 to 63 are played through and the rest are skipped by a
    // silent rewind.
    if (++played > kMaxLoopsPerMove) {
      if (!MoveTimeline(lastTime_, -1.0, TweenFire::Silent, gen)) return;
      lastLoop_ = loopIndex;
      lastTime_ = -1.0;
      break;
    }
    // A yoyo loop with an odd index ends at the start of the timeline.
    const double loopEnd = (yoyo && (lastLoop_ & 1)) ? 0.0 : length;
    if (!MoveTimeline(lastTime_, loopEnd, fire, gen)) return;
    ++lastLoop_;
    if (yoyo) {
      // The next loop turns round here. The move's starting time is excluded, so a callback at the
      // turn that has just fired doesn't fire again.
      lastTime_ = loopEnd;
    } else {
      // Other loop types start over: the children go back silently, and -1 rather than 0 lets
      // callbacks at 0 fire in the next loop too.
      if (!MoveTimeline(loopEnd, -1.0, TweenFire::Silent, gen)) return;
      lastTime_ = -1.0;
    }
  }
  const double to = timeOf(loopIndex, loopTime, fraction);
  if (!MoveTimeline(lastTime_, to, fire, gen)) return;
  // Reached only if the move ran to its end, so an interrupted one can't overwrite the state of a
  // restart.
  lastTime_ = to;
}

// Silent, so no callbacks of the timeline fire on the way back.
void SequenceCore::Rewind() {
  if (!started) return;
  MoveTimeline(lastTime_, -1.0, TweenFire::Silent, generation);
  lastLoop_ = 0;
  lastTime_ = -1.0;
}

// The children end together with the sequence that drives them.
void SequenceCore::OnKilled() {
  for (Item& item : items_) {
    if (!item.tween) continue;
    item.tween->KillNow(false);
  }
}

void SequenceCore::ReleaseResources() {
  for (Item& item : items_) {
    if (!item.tween) continue;
    // Cleared before the items go, because others may still hold the child.
    item.tween->parent = nullptr;
    item.tween->ReleaseResources();
  }
  // Also drops the callbacks, and with them whatever they captured.
  items_.clear();
  TweenCore::ReleaseResources();
}

}  // namespace engine::detail
