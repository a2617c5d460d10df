// PointerNotices: sends the pointer notices (OnMouseEnter, OnMouseOver,
// OnMouseExit, OnMouseDown, OnMouseDrag, OnMouseUp, OnMouseUpAsButton) to the
// behaviours of the object under the primary pointer, found by a raycaster
// that the camera and physics code provide.
#pragma once

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/math/vector.h"
#include "engine/core/object.h"

namespace engine {

class Behaviour;

class PointerNotices {
 public:
  using Raycaster = std::function<GameObject*(Vector2 screenPosition)>;

  struct Pointer {
    Vector2 position{0.0f, 0.0f};
    bool present = false;  // a mouse, or a finger down (or lifted this frame)
    bool down = false;     // the primary button went down this frame
    bool held = false;
    bool up = false;       // released this frame
  };

  // One frame: hover changes (exit, then enter), then the press (down, drag
  // or up with up-as-button), then over.
  void Dispatch(const Raycaster& raycaster, const Pointer& pointer);
  void Forget();

  GameObject* hovered() const { return hovered_.get(); }
  GameObject* pressed() const { return pressed_.get(); }

 private:
  static void Send(GameObject* target, void (Behaviour::*notice)());

  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;
};

}  // namespace engine
