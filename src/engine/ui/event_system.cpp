/*
 * Turns touches and the hovering mouse into events on the UI objects under them. Each frame the
 * current system updates the canvases, and ProcessInput then raycasts every live pointer, stores
 * the top hit in its PointerEventData and passes that record through the press, move, drag and
 * scroll steps. The records persist in pointers_ between frames, which is how a release finds the
 * object that took the press. Raycasters and enabled systems sit in lists shared by all instances.
 * Selection is separate state, changed through SetSelectedGameObject.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// A function-local static is built on first use, so registration works whatever order the
// program's other statics are built in.
std::vector<Ref<BaseRaycaster>>& Raycasters() {
  static std::vector<Ref<BaseRaycaster>> list;
  return list;
}

std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> list;
  return list;
}

Ref<EventSystem>& Current() {
  static Ref<EventSystem> current;
  return current;
}

constexpr int kMousePointer = -1;

// Orders two hits so that the one to receive events comes first. Hits from different raycasters
// are compared by camera depth if both have a camera, then by the raycasters' two priorities. For
// example, a hit seen by a camera of depth 5 goes before one of depth 1.
bool Before(const RaycastResult& a, const RaycastResult& b) {
  if (a.module != b.module) {
    Camera* ca = a.module->eventCamera();
    Camera* cb = b.module->eventCamera();
    if (ca && cb && ca->depth() != cb->depth()) return ca->depth() > cb->depth();
    if (a.module->sortOrderPriority() != b.module->sortOrderPriority())
      return a.module->sortOrderPriority() > b.module->sortOrderPriority();
    if (a.module->renderOrderPriority() != b.module->renderOrderPriority())
      return a.module->renderOrderPriority() > b.module->renderOrderPriority();
  }
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  // Graphic depth is only compared within one raycaster.
  if (a.depth != b.depth && a.module == b.module) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.index < b.index;
}

// Finds the closest object that is at or above both arguments, by checking each ancestor of a,
// from a upwards, against the whole parent chain of b. Null means separate hierarchies or a null
// argument.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* t1 = a->transform(); t1; t1 = t1->parent())
    for (Transform* t2 = b->transform(); t2; t2 = t2->parent())
      if (t1 == t2) return t1->gameObject();
  return nullptr;
}

}  // namespace

// Copies only the settings. The copy starts with no selection, no pointers and no selection change
// in progress.
EventSystem::EventSystem(const EventSystem& other)
    : Behaviour(other), firstSelected_(other.firstSelected_), pixelDragThreshold_(other.pixelDragThreshold_) {}

// Keeps the present system while it is enabled. Otherwise it drops dead and disabled entries and
// takes the one that was enabled earliest. Dropping a disabled system is harmless, since OnEnable
// adds it again.
EventSystem* EventSystem::current() {
  if (EventSystem* c = Current().get(); c && c->isActiveAndEnabled()) return c;
  auto& systems = Systems();
  std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s || !s->isActiveAndEnabled(); });
  Current() = systems.empty() ? nullptr : systems.front().get();
  return Current().get();
}

void EventSystem::set_current(EventSystem* system) { Current() = system; }

void EventSystem::OnEnable() {
  auto& systems = Systems();
  // Removing this system first keeps it from being listed twice; enabling again moves it to the
  // back of the queue.
  std::erase_if(systems, [this](const Ref<EventSystem>& s) { return !s || s.get() == this; });
  systems.emplace_back(this);
  if (!current()) Current() = this;
}

void EventSystem::OnDisable() {
  std::erase_if(Systems(), [this](const Ref<EventSystem>& s) { return !s || s.get() == this; });
  // Objects under a pointer must get their exit event before the records are cleared, or they
  // would stay in their hovered state.
  for (auto& [id, data] : pointers_) HandlePointerExitAndEnter(data, nullptr);
  pointers_.clear();
  // Left null here; the next call of current() picks a successor.
  if (Current().get() == this) Current() = nullptr;
}

void EventSystem::Start() {
  if (firstSelected_) SetSelectedGameObject(firstSelected_.get());
}

void EventSystem::RegisterRaycaster(BaseRaycaster* raycaster) {
  auto& list = Raycasters();
  std::erase_if(list, [raycaster](const Ref<BaseRaycaster>& r) { return !r || r.get() == raycaster; });
  list.emplace_back(raycaster);
}

void EventSystem::UnregisterRaycaster(BaseRaycaster* raycaster) {
  std::erase_if(Raycasters(), [raycaster](const Ref<BaseRaycaster>& r) { return !r || r.get() == raycaster; });
}

// Returns a separate list of raw pointers, so the registered list may change while a caller loops
// over the result. Disabled raycasters are left out but stay registered.
std::vector<BaseRaycaster*> EventSystem::raycasters() {
  auto& list = Raycasters();
  std::erase_if(list, [](const Ref<BaseRaycaster>& r) { return !r; });
  std::vector<BaseRaycaster*> out;
  for (const Ref<BaseRaycaster>& r : list)
    if (r->isActiveAndEnabled()) out.push_back(r.get());
  return out;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  // During ProcessInput the canvases were already updated by Update, so they aren't rebuilt for
  // every pointer. A call from elsewhere updates them first.
  if (!processing_) UISystem::UpdateCanvases();
  for (BaseRaycaster* r : raycasters()) r->Raycast(eventData, results);
  std::stable_sort(results.begin(), results.end(), Before);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  if (pointerId != kMousePointer) {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pointerEnter;
  }
  // If the mouse has a record, it alone decides; otherwise a touch over an object is enough.
  auto mouse = pointers_.find(kMousePointer);
  if (mouse != pointers_.end()) return static_cast<bool>(mouse->second.pointerEnter);
  for (const auto& [id, data] : pointers_)
    if (data.pointerEnter) return true;
  return false;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// Sends deselect to the old object, then select to the new one. Passing null just clears the
// selection, and passing the object already selected sends nothing.
void EventSystem::SetSelectedGameObject(GameObject* go, PointerEventData* eventData) {
  if (selecting_) {
    Debug::LogError("EventSystem: SetSelectedGameObject called while a selection change runs; ignored");
    return;
  }
  if (go == selected_.get()) return;
  // Blocks nested calls: a handler that selects something else from inside OnDeselect or OnSelect
  // is refused with an error.
  selecting_ = true;
  if (GameObject* old = selected_.get())
    ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(eventData); });
  // Changed between the two events, so OnDeselect handlers still see the old object as selected
  // and OnSelect handlers see the new one.
  selected_ = go;
  if (go) ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(eventData); });
  selecting_ = false;
}

void EventSystem::Update() {
  // Other enabled systems stay idle, so one touch isn't handled twice.
  if (current() != this) return;
  UISystem::UpdateCanvases();
  processing_ = true;
  ProcessInput();
  processing_ = false;
  // Read after the input step, so an object selected by a press in this frame gets its update in
  // the same frame.
  if (GameObject* sel = selected_.get())
    ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
}

void EventSystem::Raycast(PointerEventData& data) {
  RaycastAll(data, scratch_);
  // With no hit the result is reset to an empty one, so the object from the last frame doesn't
  // linger as the target.
  data.pointerCurrentRaycast = scratch_.empty() ? RaycastResult{} : scratch_.front();
}

// Touches take precedence: while there are any, the mouse has no record and gets no events. Each
// touch goes through raycast, press, then either release or move and drag. Without touches the
// mouse only hovers and scrolls.
void EventSystem::ProcessInput() {
  const std::vector<Touch>& touches = Input::touches();
  Vector2 scroll = Input::mouseScrollDelta();
  if (!touches.empty()) {
    // A press replaces the hovering mouse.
    if (auto it = pointers_.find(kMousePointer); it != pointers_.end()) {
      HandlePointerExitAndEnter(it->second, nullptr);
      pointers_.erase(it);
    }
    // Finger ids present in this frame; a record whose id isn't among them is released below.
    std::vector<int> seen;
    for (const Touch& t : touches) {
      seen.push_back(t.fingerId);
      bool pressed = t.phase == TouchPhase::Began;
      bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      auto [it, fresh] = pointers_.try_emplace(t.fingerId, PointerEventData(this));
      PointerEventData& data = it->second;
      data.Reset();
      data.pointerId = t.fingerId;
      // A new touch has no earlier position to measure from, so its delta is zero. Otherwise a
      // move from (100, 50) to (104, 53) gives (4, 3).
      data.delta = fresh || pressed ? Vector2(0.0f) : t.position - data.position;
      data.position = t.position;
      data.scrollDelta = Vector2(0.0f);
      data.button = InputButton::Left;
      Raycast(data);
      if (!fresh || pressed) ProcessPress(data, pressed, false);
      if (released) {
        // A canceled touch still sends pointer up and end drag, but must not count as a click.
        if (t.phase == TouchPhase::Canceled) data.eligibleForClick = false;
        ProcessPress(data, false, true);
        pointers_.erase(t.fingerId);
        // Erasing the record leaves data dangling, so the move and drag steps must be skipped.
        continue;
      }
      ProcessMove(data);
      ProcessDrag(data);
    }
    if (scroll != Vector2(0.0f)) {
      // Scrolling goes to the first finger, whose record is already gone if it was lifted in this
      // frame.
      auto it = pointers_.find(touches.front().fingerId);
      if (it != pointers_.end()) ProcessScroll(it->second, scroll);
    }
    // Pointers whose touch went away unseen are released.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
      if (it->first != kMousePointer && std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
        it->second.eligibleForClick = false;
        // There is no new raycast for a vanished finger, so the release works with the hit from
        // the last frame it was seen.
        ProcessPress(it->second, false, true);
        // Erasing returns the next iterator, so the loop advances only in the other branch.
        it = pointers_.erase(it);
      } else {
        ++it;
      }
    }
    return;
  }
  // No touch: release what is left, then the mouse hovers.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (it->first != kMousePointer) {
      it->second.eligibleForClick = false;
      ProcessPress(it->second, false, true);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
  if (!Input::mousePresent()) return;
  auto [it, fresh] = pointers_.try_emplace(kMousePointer, PointerEventData(this));
  PointerEventData& data = it->second;
  data.Reset();
  data.pointerId = kMousePointer;
  Vector3 mp = Input::mousePosition();
  data.delta = fresh ? Vector2(0.0f) : Vector2(mp.x, mp.y) - data.position;
  data.position = Vector2(mp.x, mp.y);
  Raycast(data);
  ProcessMove(data);
  if (scroll != Vector2(0.0f)) ProcessScroll(data, scroll);
}

// Clears the selection when the press lands outside the selected object, including on empty space.
// It doesn't select the pressed object; that is left to the handlers.
void EventSystem::DeselectIfSelectionChanged(GameObject* currentOverGo, PointerEventData& data) {
  GameObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
  if (handler != selected_.get()) SetSelectedGameObject(nullptr, &data);
}

// Starts a press, ends one, or does both. With both flags false it does nothing.
void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
  GameObject* currentOverGo = data.pointerCurrentRaycast.gameObject.get();
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = Vector2(0.0f);
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    DeselectIfSelectionChanged(currentOverGo, data);
    // A finger doesn't hover before it lands, so the enter event is sent here, ahead of pointer
    // down.
    if (data.pointerEnter.get() != currentOverGo) HandlePointerExitAndEnter(data, currentOverGo);
    GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        currentOverGo, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An object that only handles clicks still becomes the pressed object, since ReleasePointer
    // compares pointerPress with the click handler it finds.
    if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    float now = Time::unscaledTime();
    if (newPressed && newPressed == data.lastPress.get() && now - data.clickTime < 0.3f)
      ++data.clickCount;
    else
      data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = newPressed;
    data.lastPress = newPressed;
    data.rawPointerPress = currentOverGo;
    // Looked up separately from the press, so a button can take the press while a parent takes the
    // drag.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
    if (GameObject* drag = data.pointerDrag.get())
      ExecuteEvents::Execute<IInitializePotentialDragHandler>(
          drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
  }
  if (released) ReleasePointer(data);
}

// Ends a press in a fixed order: pointer up, then click or drop, then end drag, then exit. The
// drop comes before end drag, so both the drop target and the dragged object can still read
// pointerDrag during the drop.
void EventSystem::ReleasePointer(PointerEventData& data) {
  GameObject* currentOverGo = data.pointerCurrentRaycast.gameObject.get();
  if (GameObject* press = data.pointerPress.get())
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
  // Read again, because the pointer up handler may have destroyed the object or changed the
  // record.
  GameObject* press = data.pointerPress.get();
  // A click needs the finger to lift over the same click handler that took the press. Sliding off
  // it before lifting gives no click.
  if (press && press == clickHandler && data.eligibleForClick) {
    ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  } else if (data.pointerDrag && data.dragging) {
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOverGo, [&](IDropHandler& h) { h.OnDrop(data); });
  }
  data.eligibleForClick = false;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  if (GameObject* drag = data.pointerDrag.get(); drag && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  data.dragging = false;
  data.pointerDrag = nullptr;
  // A lifted finger leaves everything it was over.
  HandlePointerExitAndEnter(data, nullptr);
}

void EventSystem::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
}

// Starts the drag once the pointer has travelled far enough, then sends a drag event for each
// frame in which it moves. A finger held still sends none.
void EventSystem::ProcessDrag(PointerEventData& data) {
  GameObject* drag = data.pointerDrag.get();
  if (!drag || !data.IsPointerMoving()) return;
  if (!data.dragging) {
    Vector2 d = data.pressPosition - data.position;
    float threshold = static_cast<float>(pixelDragThreshold_);
    // Comparing squares avoids a square root. With the default threshold of 10, a move of (6, 8)
    // gives 36 + 64 = 100 and just starts the drag, while (5, 8) gives 89 and doesn't.
    // OnInitializePotentialDrag handlers can clear useDragThreshold to start at the first
    // movement.
    if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // When the drag belongs to another object, such as a list around a button, the pressed object
  // gets its pointer up now and loses its click. Clearing pointerPress keeps ReleasePointer from
  // sending a second one.
  if (data.pointerPress.get() != drag) {
    if (GameObject* press = data.pointerPress.get())
      ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Fetched again because the handlers above may have destroyed the object or cleared the drag.
  if (GameObject* d = data.pointerDrag.get())
    ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::ProcessScroll(PointerEventData& data, const Vector2& scroll) {
  data.scrollDelta = scroll;
  // With no scroll handler at or above the hit, target is null and nothing is sent.
  GameObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.gameObject.get());
  ExecuteEvents::ExecuteHierarchy<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(data); });
}

// Moves a pointer from the object it was over to a new one, sending exit and enter to the parents
// as well. Going from A to B, both children of P, sends exit to A and enter to B; P hears nothing
// because the pointer never left it. A null target leaves everything.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget) {
  if (!newEnterTarget || !data.pointerEnter) {
    // Works on a copy, so a handler that changes hovered can't break the loop.
    std::vector<Ref<GameObject>> hovered = data.hovered;
    for (const Ref<GameObject>& h : hovered)
      if (GameObject* go = h.get())
        ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    data.hovered.clear();
    if (!newEnterTarget) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  // Staying on the same object is the usual case and sends nothing.
  if (data.pointerEnter.get() == newEnterTarget) return;
  GameObject* commonRoot = FindCommonRoot(data.pointerEnter.get(), newEnterTarget);
  if (GameObject* old = data.pointerEnter.get()) {
    // Exits run from the old object upwards and stop below the common parent, or run to the root
    // if there is none.
    for (Transform* t = old->transform(); t; t = t->parent()) {
      if (commonRoot && commonRoot->transform() == t) break;
      GameObject* go = t->gameObject();
      ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
      std::erase_if(data.hovered, [go](const Ref<GameObject>& h) { return !h || h.get() == go; });
    }
  }
  data.pointerEnter = newEnterTarget;
  // Enters run from the new object upwards, child before parent, and stop at the common parent,
  // which is still in hovered from before.
  for (Transform* t = newEnterTarget->transform(); t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (go == commonRoot) break;
    ExecuteEvents::Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    data.hovered.emplace_back(go);
  }
}

}  // namespace engine
