/*
 * Pointer and selection events set three flags, and each handler then calls EvaluateAndTransition.
 * That derives one state from the flags and the interactability, and hands it to DoStateTransition
 * only when it differs from shownState_. Update repeats the same check, so a change in a canvas
 * group, which reaches no handler here, shows as well. OnEnable forgets the shown state and
 * applies the current one without a fade; OnDisable clears the flags.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

// Copies the settings only. The flags, shownState_ and normalSprite_ keep their defaults, so a
// copy starts neither hovered nor selected and takes its plain sprite in its own Awake.
Selectable::Selectable(const Selectable& other)
    : Behaviour(other),
      interactable_(other.interactable_),
      transition_(other.transition_),
      colors_(other.colors_),
      spriteState_(other.spriteState_),
      targetGraphic_(other.targetGraphic_) {}

Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = targetGraphic_.get()) return g;
  return GetComponent<Graphic>();
}

// Null when the target graphic is not an Image; Awake and the sprite swap then do nothing.
Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }

void Selectable::set_interactable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  if (!v) {
    // Only a selection held by this object is dropped; one held by another object stays.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  }
  EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(transform()); }

Selectable::SelectionState Selectable::currentSelectionState() const {
  // The order of the tests is the priority. A selected control under the pointer with no button
  // down is Selected, not Highlighted, and a held one stays Pressed even after the pointer leaves
  // it.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // A request made while the event system is already changing the selection is dropped, so
  // selection changes do not nest.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  if (IsInteractable()) {
    EventSystem* es = EventSystem::current();
    if (es && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject(), &eventData);
  }
  // Set even when not interactable: the state is still Disabled, since that is tested first, but
  // turns to Pressed if interaction is allowed while the button is held.
  pointerDown_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  pointerDown_ = false;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  EvaluateAndTransition(false);
}

void Selectable::OnSelect(PointerEventData*) {
  hasSelection_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnDeselect(PointerEventData*) {
  hasSelection_ = false;
  EvaluateAndTransition(false);
}

void Selectable::Awake() {
  if (Image* img = image()) normalSprite_ = img->sprite();
}

void Selectable::OnEnable() {
  // -1 equals no SelectionState, so the next evaluation applies its state even if it is the one
  // shown last.
  shownState_ = -1;
  EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
  // Flags left set would carry over into the next OnEnable and show a hover or press that may long
  // be over.
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  // Back to the plain look.
  if (transition_ == Transition::ColorTint) {
    if (Graphic* g = targetGraphic()) g->CrossFadeColor(Color::white(), 0.0f, true, true);
  }
  shownState_ = -1;
}

void Selectable::Update() { EvaluateAndTransition(false); }

void Selectable::EvaluateAndTransition(bool instant) {
  // While inactive, events still change the flags but neither the look nor shownState_.
  if (!isActiveAndEnabled()) return;
  SelectionState s = currentSelectionState();
  if (static_cast<int>(s) == shownState_) return;
  shownState_ = static_cast<int>(s);
  DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  switch (transition_) {
    case Transition::ColorTint: {
      Color c = colors_.normalColor;
      switch (state) {
        case SelectionState::Normal: c = colors_.normalColor; break;
        case SelectionState::Highlighted: c = colors_.highlightedColor; break;
        case SelectionState::Pressed: c = colors_.pressedColor; break;
        case SelectionState::Selected: c = colors_.selectedColor; break;
        case SelectionState::Disabled: c = colors_.disabledColor; break;
      }
      if (Graphic* g = targetGraphic())
        g->CrossFadeColor(c * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration, true, true);
      break;
    }
    case Transition::SpriteSwap: {
      Image* img = image();
      if (!img) break;
      Sprite* s = nullptr;
      switch (state) {
        case SelectionState::Normal: s = normalSprite_.get(); break;
        case SelectionState::Highlighted: s = spriteState_.highlightedSprite.get(); break;
        case SelectionState::Pressed: s = spriteState_.pressedSprite.get(); break;
        case SelectionState::Selected: s = spriteState_.selectedSprite.get(); break;
        case SelectionState::Disabled: s = spriteState_.disabledSprite.get(); break;
      }
      // A state without a sprite of its own falls back to the one taken in Awake.
      img->set_sprite(s ? s : normalSprite_.get());
      break;
    }
    case Transition::None:
    case Transition::Animation:
      break;
  }
}

}  // namespace engine
