/*
 * Shows or hides the helper object, ends a drag once button 0 is up, and sends each drag event to
 * the object's own listeners before the static ones.
 */
#include "sculpt/manipulable.h"

#include "engine/input/input.h"
#include "sculpt/ui_utils.h"

void Manipulable::Update() {
  if (!toEnableWhenDragging) return;
  const engine::Vector3 p = engine::Input::mousePosition();
  toEnableWhenDragging->SetActive(dragging && !UIUtils::HitsUI(engine::Vector2(p.x, p.y)));
}

void Manipulable::LateUpdate() {
  if (dragging && !engine::Input::GetMouseButton(0)) {
    dragging = false;
    RaiseDragEnd();
  }
  // Rearms only while no drag runs, so a drag marked invalid stays invalid until it ends.
  if (!dragging) validDrag = true;
}

void Manipulable::OnDisable() {
  dragging = false;
  validDrag = false;
  RaiseDragEnd();
}

void Manipulable::RaiseDragStart() {
  OnDragStart.Raise();
  OnGlobalDragStart.Raise();
}

void Manipulable::RaiseDragged(bool moved) {
  OnDragged.Raise(moved);
  OnGlobalDragged.Raise(moved);
}

void Manipulable::RaiseDragEnd() {
  OnDragEnd.Raise();
  OnGlobalDragEnd.Raise();
}
