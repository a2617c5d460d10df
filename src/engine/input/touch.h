// Touch: one finger on the screen as Input reports it for the current frame
// (or, inside FixedUpdate, for the current physics step).
#pragma once

#include "engine/core/math/vector.h"

namespace engine {

enum class TouchPhase {
  Began,       // went down in this frame
  Moved,       // held and moved since the last frame
  Stationary,  // held and not moved since the last frame
  Ended,       // lifted in this frame (listed for this frame only)
  Canceled,    // taken away by the system (focus lost, a real touch over the mouse's)
};

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
  int fingerId = 0;
  Vector2 position{0.0f, 0.0f};     // pixels, origin bottom-left
  Vector2 rawPosition{0.0f, 0.0f};  // the position last reported by the source
  Vector2 deltaPosition{0.0f, 0.0f};  // moved since the last frame (or step)
  float deltaTime = 0.0f;  // unscaled seconds since the touch last changed
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;  // 2 for the second quick tap at the same spot, and so on
  float pressure = 1.0f;
};

}  // namespace engine
