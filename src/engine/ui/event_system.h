// EventSystem: turns the pointers of engine::Input (touches, and the mouse
// hovering) into UI events. Each frame it brings the canvases up to date,
// raycasts every enabled UI raycaster at each pointer (results ordered as
// the player sees them: overlay canvases over camera and world ones, then
// sorting order, then the top-most graphic, then the nearest), and sends
// enter, exit, down, up, click, begin drag, drag, end drag, drop and scroll
// to the handler interfaces of the hit objects or their parents. It also
// keeps the selected object. One event system is current: the first enabled.
#pragma once

#include <map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/event_data.h"

namespace engine {

class BaseRaycaster;

class EventSystem : public Behaviour {
  ENGINE_COMPONENT(EventSystem)
  ENGINE_FIELDS(EventSystem, FIELD_AS("firstSelectedGameObject", firstSelected_),
                FIELD_AS("pixelDragThreshold", pixelDragThreshold_))

 public:
  EventSystem() = default;
  EventSystem(const EventSystem& other);

  // The event system that processes input, or null.
  static EventSystem* current();
  static void set_current(EventSystem* system);

  // Pixels a press must travel before it becomes a drag.
  int pixelDragThreshold() const { return pixelDragThreshold_; }
  void set_pixelDragThreshold(int v) { pixelDragThreshold_ = v < 0 ? 0 : v; }
  GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
  void set_firstSelectedGameObject(GameObject* go) { firstSelected_ = go; }

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object and selects the new one (their select
  // handlers hear of it). Refused while a selection change runs.
  void SetSelectedGameObject(GameObject* go, PointerEventData* eventData = nullptr);
  bool alreadySelecting() const { return selecting_; }

  // Every UI hit at the event's position, the top-most first.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
  // True while the pointer (-1: the mouse, or any touch when the mouse is
  // not in use; else a finger id) is over a UI object.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The state of a pointer, or null when it is not down or hovering.
  const PointerEventData* GetPointerData(int pointerId) const;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  // --- used by the raycasters ---
  static void RegisterRaycaster(BaseRaycaster* raycaster);
  static void UnregisterRaycaster(BaseRaycaster* raycaster);
  static std::vector<BaseRaycaster*> raycasters();

 private:
  void ProcessInput();
  void Raycast(PointerEventData& data);
  void ProcessPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void ProcessScroll(PointerEventData& data, const Vector2& scroll);
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
  void DeselectIfSelectionChanged(GameObject* currentOverGo, PointerEventData& data);
  void ReleasePointer(PointerEventData& data);

  Ref<GameObject> firstSelected_;
  int pixelDragThreshold_ = 10;
  Ref<GameObject> selected_;
  bool selecting_ = false;
  std::map<int, PointerEventData> pointers_;
  std::vector<RaycastResult> scratch_;
  bool processing_ = false;  // the canvases are up to date for this frame's events
};

}  // namespace engine
