/*
 * Keeps a finger list in step with the current touches. Update drops entries lifted last frame,
 * matches the rest to touches by index, adds new touches and marks unmatched entries as lifted.
 * The over-UI test is one function shared by all managers.
 */
#include "engine/paint/paint_input.h"

#include <algorithm>

#include "engine/input/input.h"

namespace engine {
namespace {

PaintInputManager::OverUiTest& OverUi() {
  static PaintInputManager::OverUiTest test;
  return test;
}

}  // namespace

void PaintInputManager::SetOverUiTest(OverUiTest test) { OverUi() = std::move(test); }

void PaintInputManager::Update() {
  // Fingers lifted last frame are gone.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const PaintFinger& f) { return f.up; }),
                 fingers_.end());
  // Runs parallel to fingers_, so it is sized after the erase and must grow with each push_back
  // below.
  std::vector<bool> seen(fingers_.size(), false);
  for (PaintFinger& f : fingers_) f.down = false;
  for (const Touch& touch : Input::touches()) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const PaintFinger& f) { return f.index == touch.fingerId; });
    const bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (it == fingers_.end()) {
      if (lifted) continue;
      PaintFinger f;
      f.index = touch.fingerId;
      f.down = true;
      f.pressure = touch.pressure;
      f.screenPosition = f.walked = touch.position;
      f.startedOverGui = OverUi() ? OverUi()(touch.position) : false;
      fingers_.push_back(f);
      seen.push_back(true);
      continue;
    }
    seen[static_cast<std::size_t>(it - fingers_.begin())] = true;
    it->pressure = touch.pressure;
    it->up = lifted;
    // With smoothing 0.5, an entry at 80 whose touch is at 100 moves to 90. A lifted finger snaps
    // to its touch, so it ends exactly there.
    const float keep = lifted ? 0.0f : std::clamp(smoothing, 0.0f, 0.95f);
    it->screenPosition = glm::mix(touch.position, it->screenPosition, keep);
  }
  // A finger that vanished without an end (input reset) is lifted.
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (!seen[i]) fingers_[i].up = true;
}

}  // namespace engine
