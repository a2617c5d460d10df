/*
 * Turns one pointer state per frame into mouse notices for the behaviours of the object under it.
 * Dispatch first settles what is hovered, then handles press, release or drag, and sends
 * OnMouseOver last. Both targets are kept as handles, since a notice may destroy them.
 */
#include "engine/input/pointer_notices.h"

#include <vector>

#include "engine/core/behaviour.h"

namespace engine {

void PointerNotices::Send(GameObject* target, void (Behaviour::*notice)()) {
  if (!target || target->beingDestroyed()) return;
  // A notice may add, remove or destroy components: walk handles.
  std::vector<Ref<Behaviour>> list;
  for (Behaviour* b : target->GetComponents<Behaviour>()) list.emplace_back(b);
  for (const Ref<Behaviour>& ref : list)
    if (Behaviour* b = ref.get(); b && b->isActiveAndEnabled()) (b->*notice)();
}

void PointerNotices::Dispatch(const Raycaster& raycaster, const Pointer& pointer) {
  GameObject* hit = nullptr;
  if (pointer.present && raycaster) {
    hit = raycaster(pointer.position);
    // An inactive or dying object counts as no hit.
    if (hit && (hit->beingDestroyed() || !hit->activeInHierarchy())) hit = nullptr;
  }
  if (hit != hovered_.get()) {
    Ref<GameObject> previous = hovered_;
    hovered_ = hit;
    Send(previous.get(), &Behaviour::OnMouseExit);
    Send(hovered_.get(), &Behaviour::OnMouseEnter);
  }
  if (pointer.down) {
    // Null when the press hits nothing, so the later release sends nothing.
    pressed_ = hovered_;
    Send(pressed_.get(), &Behaviour::OnMouseDown);
  } else if (pointer.up) {
    Ref<GameObject> released = pressed_;
    pressed_ = nullptr;
    if (released) {
      Send(released.get(), &Behaviour::OnMouseUp);
      // Pressed on one object and released over another, the first gets OnMouseUp but no
      // OnMouseUpAsButton.
      if (released == hovered_) Send(released.get(), &Behaviour::OnMouseUpAsButton);
    }
  } else if (pointer.held && pressed_) {
    Send(pressed_.get(), &Behaviour::OnMouseDrag);
  } else if (!pointer.held) {
    pressed_ = nullptr;
  }
  Send(hovered_.get(), &Behaviour::OnMouseOver);
}

void PointerNotices::Forget() {
  hovered_ = nullptr;
  pressed_ = nullptr;
}

}  // namespace engine
