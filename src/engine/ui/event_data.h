// The records pointer events carry: where the pointer is and was pressed,
// what it hit, what it entered, pressed and drags, and whether a click is
// still possible; and one hit of a UI raycast.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/vector.h"

namespace engine {

class BaseRaycaster;
class EventSystem;

struct RaycastResult {
  Ref<GameObject> gameObject;
  BaseRaycaster* module = nullptr;  // valid during the frame it was made
  float distance = 0.0f;
  int index = 0;
  int depth = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector3 worldPosition{0.0f};
  Vector3 worldNormal{0.0f};
  Vector2 screenPosition{0.0f};
  bool isValid() const { return module != nullptr && gameObject; }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
 public:
  PointerEventData() = default;
  explicit PointerEventData(EventSystem* system) : eventSystem(system) {}

  EventSystem* eventSystem = nullptr;
  // -1 the mouse, else the finger id.
  int pointerId = -1;
  Vector2 position{0.0f};
  Vector2 delta{0.0f};
  Vector2 pressPosition{0.0f};
  Vector2 scrollDelta{0.0f};
  InputButton button = InputButton::Left;
  float clickTime = 0.0f;
  int clickCount = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  // Set by a handler to stop handlers further along from acting on it.
  bool used = false;

  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;     // the object the pointer is over (entered)
  Ref<GameObject> pointerPress;     // the object that took the press
  Ref<GameObject> lastPress;
  Ref<GameObject> rawPointerPress;  // the object hit when pressed, handler or not
  Ref<GameObject> pointerDrag;      // the object the drag goes to
  std::vector<Ref<GameObject>> hovered;

  bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
  bool IsScrolling() const { return scrollDelta.x != 0.0f || scrollDelta.y != 0.0f; }
  void Use() { used = true; }
  void Reset() { used = false; }
};

}  // namespace engine
