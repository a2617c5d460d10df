// PaintInputManager: the fingers a screen painter follows. Each finger has
// its index, pressure, went-down and lifted flags for the current frame,
// whether it started over the UI (decided once, when its entry is made) and
// its smoothed screen position.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math/vector.h"

namespace engine {

struct PaintFinger {
  int index = 0;
  float pressure = 1.0f;
  bool down = false;  // went down this frame (or came back after Clear)
  bool up = false;    // lifted this frame
  bool startedOverGui = false;
  Vector2 screenPosition{0.0f};  // smoothed
  // Where the painter's walk along the path stopped.
  Vector2 walked{0.0f};
};

class PaintInputManager {
 public:
  // Whether a screen point lies over the UI; the game installs its test.
  using OverUiTest = std::function<bool(const Vector2&)>;
  static void SetOverUiTest(OverUiTest test);

  // Share of the way the smoothed position stays behind the finger per frame
  // (0 follows it exactly).
  float smoothing = 0.0f;

  // Updates the list from the current touches (the mouse reads as touch 0).
  void Update();
  // Empties the list; fingers still down come back as new entries.
  void Clear() { fingers_.clear(); }
  std::vector<PaintFinger>& fingers() { return fingers_; }

 private:
  std::vector<PaintFinger> fingers_;
};

}  // namespace engine
