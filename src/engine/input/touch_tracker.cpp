/*
 * Keeps the state of the fingers and publishes it as two lists, one per frame and one per physics
 * step. A frame runs BeginFrame, then Conflicts and Apply for the events, then SimulateFromMouse,
 * which needs the phases Apply has set, then EndFrame. These calls work on fingers_; EndFrame
 * settles the phases, copies the touches to frame_ and updates records_, from which BeginStep
 * builds step_. A frame may be followed by no step or by several, so the records hold a begin or
 * an end until a step reports it.
 */
#include "engine/input/touch_tracker.h"

#include <algorithm>

namespace engine {
namespace {

bool IsEnd(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
bool IsEdge(TouchPhase p) { return p == TouchPhase::Began || IsEnd(p); }

}  // namespace

// The simulated finger has id 0 as well; skipping it keeps events for a real finger 0 from
// reaching the mouse's touch.
TouchTracker::Finger* TouchTracker::FindReal(int id) {
  for (Finger& f : fingers_)
    if (!f.simulated && f.touch.fingerId == id) return &f;
  return nullptr;
}

const TouchTracker::Finger* TouchTracker::FindReal(int id) const {
  for (const Finger& f : fingers_)
    if (!f.simulated && f.touch.fingerId == id) return &f;
  return nullptr;
}

TouchTracker::Finger* TouchTracker::FindSimulated() {
  for (Finger& f : fingers_)
    if (f.simulated) return &f;
  return nullptr;
}

const TouchTracker::Finger* TouchTracker::FindBySerial(std::uint64_t serial) const {
  for (const Finger& f : fingers_)
    if (f.serial == serial) return &f;
  return nullptr;
}

void TouchTracker::BeginFrame() {
  // Ended fingers must go before the phases are reset, or they would turn Stationary and stay on
  // the screen.
  std::erase_if(fingers_, [](const Finger& f) { return IsEnd(f.touch.phase); });
  for (Finger& f : fingers_) {
    f.touch.phase = TouchPhase::Stationary;
    f.previous = f.touch.position;
  }
}

bool TouchTracker::Conflicts(const InputEvent& e) const {
  switch (e.type) {
    case InputEventType::PointerDown:
    case InputEventType::PointerMove:
    case InputEventType::PointerUp:
    case InputEventType::PointerCancel: {
      const Finger* f = FindReal(e.id);
      if (!f) return false;
      // A finger that ended this frame can't move or come back before the next.
      if (IsEnd(f->touch.phase)) return true;
      // A touch has one phase per frame, so a release now would overwrite Began. A repeated
      // PointerDown is no conflict, because Apply treats it as a move.
      return f->touch.phase == TouchPhase::Began && e.type != InputEventType::PointerMove &&
             e.type != InputEventType::PointerDown;
    }
    default:
      return false;
  }
}

void TouchTracker::Begin(int id, Vector2 position, float pressure, bool simulated, double now) {
  Finger f;
  f.serial = ++nextSerial_;
  f.touch.fingerId = id;
  f.touch.position = f.touch.rawPosition = f.previous = position;
  f.touch.pressure = pressure;
  f.touch.phase = TouchPhase::Began;
  f.beganAt = f.lastChange = now;
  f.simulated = simulated;
  // This may reallocate fingers_, so Finger pointers taken before Begin are no longer valid after
  // it.
  fingers_.push_back(f);
}

void TouchTracker::Apply(const InputEvent& e, double now) {
  Finger* f = FindReal(e.id);
  switch (e.type) {
    case InputEventType::PointerDown:
      if (!f) {
        Begin(e.id, e.position, e.pressure, false, now);
        return;
      }
      [[fallthrough]];  // already down: a move
    case InputEventType::PointerMove:
      if (!f) return;
      // The phase is left alone: EndFrame compares the position with previous and decides on
      // Moved.
      f->touch.position = f->touch.rawPosition = e.position;
      f->touch.pressure = e.pressure;
      return;
    case InputEventType::PointerUp:
    case InputEventType::PointerCancel:
      if (!f) return;
      if (e.hasPosition) f->touch.position = f->touch.rawPosition = e.position;
      f->touch.phase = e.type == InputEventType::PointerUp ? TouchPhase::Ended : TouchPhase::Canceled;
      return;
    default:
      return;
  }
}

// Touches that already ended keep their phase. The cancelled ones stay in fingers_ until the next
// BeginFrame, so EndFrame still lists them.
void TouchTracker::CancelAll() {
  for (Finger& f : fingers_)
    if (!IsEnd(f.touch.phase)) f.touch.phase = TouchPhase::Canceled;
}

bool TouchTracker::AnyEdgeThisFrame() const {
  return std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return IsEdge(f.touch.phase); });
}

void TouchTracker::SimulateFromMouse(bool enabled, bool pressedThisFrame, bool held, Vector2 mouse, double now) {
  bool realBegan = false;
  bool realPresent = false;
  for (const Finger& f : fingers_)
    if (!f.simulated) {
      // A real finger lifted in this frame still counts, as it stays in fingers_ until BeginFrame;
      // the mouse can't begin a touch before then.
      realPresent = true;
      realBegan = realBegan || f.touch.phase == TouchPhase::Began;
    }
  if (Finger* sim = FindSimulated()) {
    if (IsEnd(sim->touch.phase)) return;  // cancelled by a release of everything
    if (!enabled || realBegan) {
      sim->touch.phase = TouchPhase::Canceled;
      return;
    }
    sim->touch.position = sim->touch.rawPosition = mouse;
    if (!held) sim->touch.phase = TouchPhase::Ended;
    return;
  }
  // Asks for a fresh press, so a button held since before the last real finger left starts
  // nothing.
  if (enabled && pressedThisFrame && held && !realPresent) Begin(0, mouse, 1.0f, true, now);
}

void TouchTracker::EndFrame(double now, float dpi) {
  // At 160 dpi this is 160 x 0.25 = 40 pixels.
  const float tapDistance = dpi > 0.0f ? dpi * kTapInches : kTapPixelsWithoutDpi;
  frame_.clear();
  for (Finger& f : fingers_) {
    Touch& t = f.touch;
    const bool moved = t.position != f.previous;
    if (t.phase == TouchPhase::Stationary && moved) t.phase = TouchPhase::Moved;
    if (t.phase == TouchPhase::Began) {
      t.deltaPosition = Vector2(0.0f, 0.0f);
      t.deltaTime = 0.0f;
      // A tap that ended at 1.0 s and a touch that begins at 1.3 s are 0.3 s apart, within the 0.5
      // s limit; if it is near enough too, the count goes from 1 to 2.
      const bool again = now - lastTapEnd_ <= kTapSeconds &&
                         Vec2::Distance(t.position, lastTapPosition_) <= tapDistance;
      t.tapCount = again ? lastTapCount_ + 1 : 1;
    } else {
      t.deltaPosition = t.position - f.previous;
      t.deltaTime = static_cast<float>(now - f.lastChange);
      // Comes after deltaTime is taken: a touch that began at 1.0 s and first moves at 1.2 s
      // reports 0.2, and the next count starts at 1.2.
      if (moved || IsEnd(t.phase)) f.lastChange = now;
    }
    if (t.phase == TouchPhase::Ended) {
      if (now - f.beganAt <= kTapSeconds) {
        lastTapEnd_ = now;
        lastTapPosition_ = t.position;
        lastTapCount_ = t.tapCount;
      } else {
        // A long touch breaks the chain: the gap to this time exceeds kTapSeconds for the next
        // touch. A cancelled touch leaves the tap values as they were.
        lastTapEnd_ = -1e300;
      }
    }
    frame_.push_back(t);

    // Latch for the physics steps.
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const StepRecord& r) { return r.serial == f.serial; });
    // Records are matched by serial because a finger id can come back while the earlier touch
    // still waits for a step.
    if (it == records_.end()) {
      StepRecord r;
      r.serial = f.serial;
      r.lastStepPosition = t.position;
      r.beganPending = t.phase == TouchPhase::Began;
      r.began = t;
      records_.push_back(r);
      it = records_.end() - 1;
    }
    it->touch = t;
    if (IsEnd(t.phase)) {
      it->endPending = true;
      it->endPhase = t.phase;
    }
  }
  // Bound the records kept while no step runs: finished touches go first.
  while (records_.size() > kMaxStepRecords) {
    auto done = std::find_if(records_.begin(), records_.end(), [](const StepRecord& r) { return r.endPending; });
    // With no finished touch left, the list may stay above the limit, since held touches are not
    // dropped.
    if (done == records_.end()) break;
    records_.erase(done);
  }
}

void TouchTracker::BeginStep(float stepSeconds) {
  std::erase_if(records_, [](const StepRecord& r) { return r.endReported; });
  step_.clear();
  // Say a finger begins at (10, 10) and lifts at (14, 10) a frame later, with no step in between.
  // The first step reports Began at (10, 10), the second Ended with a delta of (4, 0), and the
  // third drops the record.
  for (StepRecord& r : records_) {
    Touch t = r.touch;
    if (r.beganPending) {
      // Where it began; its moves and its release, if any, come with the
      // next step: one edge per step.
      r.beganPending = false;
      t = r.began;
    } else if (r.endPending) {
      r.endReported = true;
      t.phase = r.endPhase;
      t.deltaPosition = t.position - r.lastStepPosition;
    } else {
      t.deltaPosition = t.position - r.lastStepPosition;
      t.phase = t.deltaPosition != Vector2(0.0f, 0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    t.deltaTime = stepSeconds;
    r.lastStepPosition = t.position;
    step_.push_back(t);
  }
}

void TouchTracker::DropPendingStepEdges() {
  std::erase_if(records_, [](const StepRecord& r) { return r.endPending; });
  for (StepRecord& r : records_) {
    r.beganPending = false;
    // Movement made while physics was stopped doesn't show up as a jump in the next step.
    r.lastStepPosition = r.touch.position;
  }
  step_.clear();
}

}  // namespace engine
