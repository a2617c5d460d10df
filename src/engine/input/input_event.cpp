/*
 * Builds events whose unused fields keep their defaults, so a reader looks only at the fields its
 * type calls for. Make sets type and id, and each factory fills in the rest. Since hasPosition
 * starts out true, factories that get no point must clear it.
 */
#include "engine/input/input_event.h"

#include <utility>


namespace engine {

namespace {
InputEvent Make(InputEventType type, int id = 0) {
  InputEvent e;
  e.type = type;
  e.id = id;
  return e;
}
}  // namespace

InputEvent InputEvent::PointerDown(int finger, Vector2 position, float pressure) {
  InputEvent e = Make(InputEventType::PointerDown, finger);
  e.position = position;
  e.pressure = pressure;
  return e;
}

InputEvent InputEvent::PointerMove(int finger, Vector2 position, float pressure) {
  InputEvent e = Make(InputEventType::PointerMove, finger);
  e.position = position;
  e.pressure = pressure;
  return e;
}

InputEvent InputEvent::PointerUp(int finger, Vector2 position) {
  InputEvent e = Make(InputEventType::PointerUp, finger);
  e.position = position;
  return e;
}

// Without the cleared flag, the default position (0, 0) would read as a real point, the bottom
// left corner.
InputEvent InputEvent::PointerUp(int finger) {
  InputEvent e = Make(InputEventType::PointerUp, finger);
  e.hasPosition = false;
  return e;
}

InputEvent InputEvent::PointerCancel(int finger) {
  InputEvent e = Make(InputEventType::PointerCancel, finger);
  e.hasPosition = false;
  return e;
}

InputEvent InputEvent::MouseMove(Vector2 position) {
  InputEvent e = Make(InputEventType::MouseMove);
  e.position = position;
  return e;
}

// Apply leaves the pointer where it was for a button event without a position; InjectMouseDown
// adds one afterwards.
InputEvent InputEvent::MouseDown(int button) {
  InputEvent e = Make(InputEventType::MouseDown, button);
  e.hasPosition = false;
  return e;
}

InputEvent InputEvent::MouseUp(int button) {
  InputEvent e = Make(InputEventType::MouseUp, button);
  e.hasPosition = false;
  return e;
}

InputEvent InputEvent::MouseScroll(Vector2 delta) {
  InputEvent e = Make(InputEventType::MouseScroll);
  e.hasPosition = false;
  e.delta = delta;
  return e;
}

InputEvent InputEvent::KeyDown(KeyCode key) {
  InputEvent e = Make(InputEventType::KeyDown);
  e.hasPosition = false;
  e.key = key;
  return e;
}

InputEvent InputEvent::KeyUp(KeyCode key) {
  InputEvent e = Make(InputEventType::KeyUp);
  e.hasPosition = false;
  e.key = key;
  return e;
}

InputEvent InputEvent::Text(std::string text) {
  InputEvent e = Make(InputEventType::Text);
  e.hasPosition = false;
  e.text = std::move(text);
  return e;
}

// Carries no list of keys: what is held gets looked up when the event is applied, so presses
// queued ahead of it are released too.
InputEvent InputEvent::ReleaseAll() {
  InputEvent e = Make(InputEventType::ReleaseAll);
  e.hasPosition = false;
  return e;
}

}  // namespace engine
