/*
 * Turns changes of held state into edges, kept twice: as flags for the frame and in a small queue
 * per key for physics steps. Set writes both. BeginFrame clears only the flags, while BeginStep
 * moves queued edges into the step flags, so an edge outlasts frames that run no step.
 */
#include "engine/input/button_table.h"

#include <algorithm>

namespace engine {

void ButtonTable::BeginFrame() {
  for (Entry& e : entries_) e.downFrame = e.upFrame = false;
}

void ButtonTable::Set(KeyCode code, bool held) {
  if (Index(code) == 0) return;  // None and out-of-range values hold nothing
  Entry& e = At(code);
  if (e.held == held) return;
  e.held = held;
  (held ? e.downFrame : e.upFrame) = true;
  // Set returns early when nothing changes, so queued edges alternate. Dropping two keeps that
  // order: of 16, 14 stay and the new one becomes the 15th.
  if (e.pendingCount == kMaxPending) {
    // A long stretch without steps: the oldest press and release go.
    std::copy(e.pending.begin() + 2, e.pending.end(), e.pending.begin());
    e.pendingCount -= 2;
  }
  e.pending[e.pendingCount++] = held;
}

bool ButtonTable::AnyChangedThisFrame() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.downFrame || e.upFrame; });
}

bool ButtonTable::AnyHeld() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.held; });
}

bool ButtonTable::AnyDown(bool step) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [step](const Entry& e) { return step ? e.downStep : e.downFrame; });
}

void ButtonTable::BeginStep() {
  for (Entry& e : entries_) {
    e.downStep = e.upStep = false;
    int taken = 0;
    // With press, release, press waiting, this step takes two and the next step takes the last
    // press.
    while (taken < e.pendingCount) {
      bool& seen = e.pending[static_cast<std::size_t>(taken)] ? e.downStep : e.upStep;
      if (seen) break;  // a second press (or release) waits for the next step
      seen = true;
      ++taken;
    }
    std::copy(e.pending.begin() + taken, e.pending.begin() + e.pendingCount, e.pending.begin());
    e.pendingCount = static_cast<std::uint8_t>(e.pendingCount - taken);
  }
}

void ButtonTable::DropPendingStepEdges() {
  for (Entry& e : entries_) e.pendingCount = 0;
}

}  // namespace engine
