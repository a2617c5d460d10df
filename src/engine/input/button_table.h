// ButtonTable: the held state of every key and mouse button with its edges,
// both per frame and latched per physics step. A step sees every edge that
// happened since the step before it, each edge once: an edge of a frame
// without a step waits for the next step, and with two steps in a frame only
// the first sees it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/input/key_code.h"

namespace engine {

class ButtonTable {
 public:
  // Starts a frame: the previous frame's edges are forgotten.
  void BeginFrame();
  // Sets the held state; a change is an edge of this frame and is latched
  // for the next physics step.
  void Set(KeyCode code, bool held);
  bool ChangedThisFrame(KeyCode code) const { return At(code).downFrame || At(code).upFrame; }
  bool AnyChangedThisFrame() const;

  bool Held(KeyCode code) const { return At(code).held; }
  bool Down(KeyCode code, bool step) const { return step ? At(code).downStep : At(code).downFrame; }
  bool Up(KeyCode code, bool step) const { return step ? At(code).upStep : At(code).upFrame; }
  bool AnyHeld() const;
  bool AnyDown(bool step) const;

  // Starts a physics step: takes the latched edges, at most one press and one
  // release per key; further edges wait for the following steps.
  void BeginStep();
  // Forgets the edges no step has seen yet (physics is stopped).
  void DropPendingStepEdges();

  // The latched edges a key may hold while no step runs.
  static constexpr int kMaxPending = 16;

 private:
  struct Entry {
    bool held = false;
    bool downFrame = false;
    bool upFrame = false;
    bool downStep = false;
    bool upStep = false;
    std::uint8_t pendingCount = 0;
    std::array<bool, kMaxPending> pending{};  // true = press, false = release, oldest first
  };
  const Entry& At(KeyCode code) const { return entries_[Index(code)]; }
  Entry& At(KeyCode code) { return entries_[Index(code)]; }
  static std::size_t Index(KeyCode code) {
    const int i = static_cast<int>(code);
    return i > 0 && i < kKeyCodeCount ? static_cast<std::size_t>(i) : 0;
  }

  std::array<Entry, kKeyCodeCount> entries_{};
};

}  // namespace engine
