// Button: a selectable that raises onClick when a press is released over
// it while it is interactable.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(Button)
  ENGINE_FIELDS(Button, FIELD_BASE(Selectable), FIELD_AS("onClick", onClick_))

 public:
  Button() = default;
  Button(const Button& other) = default;

  UIEvent<>& onClick() { return onClick_; }
  void OnPointerClick(PointerEventData& eventData) override;
  // What a click does, from code.
  void Press();

 private:
  UIEvent<> onClick_;
};

}  // namespace engine
