// TouchTracker: the fingers on the screen, built from pointer events frame by
// frame (phases, deltas, tap counts), the mouse read as finger 0, and the
// same touches seen per physics step, where each Began and each Ended is
// seen by exactly one step.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/input/touch.h"

namespace engine {

class TouchTracker {
 public:
  struct Finger {
    std::uint64_t serial = 0;  // unique per touch, unlike finger ids
    Touch touch;
    Vector2 previous{0.0f, 0.0f};  // position at the previous frame
    double beganAt = 0.0;
    double lastChange = 0.0;
    bool simulated = false;  // the mouse read as a touch
  };

  // A second tap counts when it starts this soon after a short touch ended...
  static constexpr double kTapSeconds = 0.5;
  // ...and this close to it (inches; pixels when the dpi is unknown).
  static constexpr float kTapInches = 0.25f;
  static constexpr float kTapPixelsWithoutDpi = 40.0f;

  // Starts a frame: touches that ended are dropped, the rest are stationary
  // until events move them.
  void BeginFrame();
  // True when the event would give a finger a second press or release in
  // this frame; it then waits for the next frame.
  bool Conflicts(const InputEvent& e) const;
  void Apply(const InputEvent& e, double now);
  // Every touch still on the screen is cancelled.
  void CancelAll();
  bool AnyEdgeThisFrame() const;
  // The mouse as finger 0: begins when the button goes down while no real
  // touch exists, follows the mouse, ends when it is released, and is
  // cancelled when a real touch begins.
  void SimulateFromMouse(bool enabled, bool pressedThisFrame, bool held, Vector2 mouse, double now);
  // Finishes the frame: phases, deltas and tap counts, the frame's list, and
  // the latch for the next physics steps.
  void EndFrame(double now, float dpi);

  const std::vector<Finger>& fingers() const { return fingers_; }
  const Finger* FindBySerial(std::uint64_t serial) const;
  const std::vector<Touch>& frameTouches() const { return frame_; }

  // Starts a physics step: its view of the touches.
  void BeginStep(float stepSeconds);
  const std::vector<Touch>& stepTouches() const { return step_; }
  // Physics is stopped: the steps forget the presses and releases they have
  // not seen, and keep the touches still held.
  void DropPendingStepEdges();

  // Step records kept while no step runs; beyond it, finished touches go.
  static constexpr std::size_t kMaxStepRecords = 32;

 private:
  struct StepRecord {
    std::uint64_t serial = 0;
    Touch touch;  // the latest frame values
    Touch began;  // the values of the frame it began in
    Vector2 lastStepPosition{0.0f, 0.0f};
    bool beganPending = false;
    bool endPending = false;
    TouchPhase endPhase = TouchPhase::Ended;
    bool endReported = false;
  };

  Finger* FindReal(int id);
  const Finger* FindReal(int id) const;
  Finger* FindSimulated();
  void Begin(int id, Vector2 position, float pressure, bool simulated, double now);

  std::vector<Finger> fingers_;
  std::vector<Touch> frame_;
  std::vector<StepRecord> records_;
  std::vector<Touch> step_;
  std::uint64_t nextSerial_ = 0;
  double lastTapEnd_ = -1e300;
  Vector2 lastTapPosition_{0.0f, 0.0f};
  int lastTapCount_ = 0;
};

}  // namespace engine
