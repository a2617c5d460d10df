/*
 * Answers whether a point hits the user interface, through the installed function if there is one
 * and the event system otherwise.
 */
#include "sculpt/ui_utils.h"

#include <utility>
#include <vector>

#include "engine/ui/event_data.h"
#include "engine/ui/event_system.h"

namespace {

// The UI event system's own raycast: any graphic hit at the point counts.
bool EventSystemHits(const engine::Vector2& screenPosition) {
  engine::EventSystem* system = engine::EventSystem::current();
  if (!system) return false;
  engine::PointerEventData data(system);
  data.position = screenPosition;
  static std::vector<engine::RaycastResult> hits;  // reused between calls
  // The list outlives the call, so an earlier point's hits must be emptied out.
  hits.clear();
  system->RaycastAll(data, hits);
  return !hits.empty();
}

UIUtils::UiRaycaster& Raycaster() {
  // Built on first use, so a function can be installed even while other static objects are still
  // being set up.
  static UIUtils::UiRaycaster raycaster;
  return raycaster;
}

}  // namespace

bool UIUtils::HitsUI(const engine::Vector2& screenPosition) {
  const UiRaycaster& raycaster = Raycaster();
  return raycaster ? raycaster(screenPosition) : EventSystemHits(screenPosition);
}

void UIUtils::SetUiRaycaster(UiRaycaster raycaster) { Raycaster() = std::move(raycaster); }

bool UIUtils::HasUiRaycaster() { return static_cast<bool>(Raycaster()); }
