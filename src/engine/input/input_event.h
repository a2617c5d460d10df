// InputEvent and InputSource: the raw events a source (the window, an input
// script, a test) hands to Input. Events are queued and applied at the start
// of the next frame. Positions are pixels with the origin at the bottom left.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math/vector.h"
#include "engine/input/key_code.h"

namespace engine {

enum class InputEventType {
  PointerDown,    // a finger touches: id, position, pressure
  PointerMove,    // id, position, pressure
  PointerUp,      // id, position when hasPosition
  PointerCancel,  // id
  MouseMove,      // position
  MouseDown,      // button (id), position when hasPosition
  MouseUp,        // button (id), position when hasPosition
  MouseScroll,    // delta
  KeyDown,        // key
  KeyUp,          // key
  Text,           // text typed
  ReleaseAll,     // every key and button up, every touch cancelled (focus lost)
};

struct InputEvent {
  InputEventType type = InputEventType::PointerMove;
  int id = 0;  // finger id or mouse button
  Vector2 position{0.0f, 0.0f};
  bool hasPosition = true;
  float pressure = 1.0f;
  Vector2 delta{0.0f, 0.0f};
  KeyCode key = KeyCode::None;
  std::string text;

  static InputEvent PointerDown(int finger, Vector2 position, float pressure = 1.0f);
  static InputEvent PointerMove(int finger, Vector2 position, float pressure = 1.0f);
  static InputEvent PointerUp(int finger, Vector2 position);
  static InputEvent PointerUp(int finger);
  static InputEvent PointerCancel(int finger);
  static InputEvent MouseMove(Vector2 position);
  static InputEvent MouseDown(int button);
  static InputEvent MouseUp(int button);
  static InputEvent MouseScroll(Vector2 delta);
  static InputEvent KeyDown(KeyCode key);
  static InputEvent KeyUp(KeyCode key);
  static InputEvent Text(std::string text);
  static InputEvent ReleaseAll();
};

// Something that produces input: polled once at the start of every frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Called when the source is added to Input.
  virtual void OnAdded() {}
  // Appends the events that are due in this frame, in order.
  virtual void Poll(std::vector<InputEvent>& events) = 0;
};

}  // namespace engine
