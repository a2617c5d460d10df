// Selectable: the base of the controls (buttons, toggles, input fields).
// It follows the pointer into a state (normal, highlighted, pressed,
// selected, disabled) and shows it on its target graphic by a colour tint
// or a sprite swap. It is interactable only when it says so and every
// canvas group above allows it.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/data/fields.h"
#include "engine/data/sprite.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"

namespace engine {

class Graphic;
class Image;

struct ColorBlock {
  ENGINE_FIELDS(ColorBlock, FIELD(normalColor), FIELD(highlightedColor), FIELD(pressedColor), FIELD(selectedColor),
                FIELD(disabledColor), FIELD(colorMultiplier), FIELD(fadeDuration))
 public:
  Color normalColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
  Color highlightedColor = Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f);
  Color pressedColor = Color(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f);
  Color selectedColor = Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f);
  Color disabledColor = Color(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f);
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
};

struct SpriteState {
  ENGINE_FIELDS(SpriteState, FIELD(highlightedSprite), FIELD(pressedSprite), FIELD(selectedSprite),
                FIELD(disabledSprite))
 public:
  Ref<Sprite> highlightedSprite;
  Ref<Sprite> pressedSprite;
  Ref<Sprite> selectedSprite;
  Ref<Sprite> disabledSprite;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
  ENGINE_NESTED_ENUM(Transition, None, ColorTint, SpriteSwap, Animation)
  enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  ENGINE_COMPONENT(Selectable)
  ENGINE_FIELDS(Selectable, FIELD_AS("interactable", interactable_), FIELD_AS("transition", transition_),
                FIELD_AS("colors", colors_), FIELD_AS("spriteState", spriteState_),
                FIELD_AS("targetGraphic", targetGraphic_))

 public:
  Selectable() = default;
  Selectable(const Selectable& other);

  bool interactable() const { return interactable_; }
  void set_interactable(bool v);
  Transition transition() const { return transition_; }
  void set_transition(Transition t) { transition_ = t; }
  const ColorBlock& colors() const { return colors_; }
  void set_colors(const ColorBlock& c) { colors_ = c; }
  const SpriteState& spriteState() const { return spriteState_; }
  void set_spriteState(const SpriteState& s) { spriteState_ = s; }
  // The graphic the transition shows on (the object's own graphic when unset).
  Graphic* targetGraphic() const;
  void set_targetGraphic(Graphic* g) { targetGraphic_ = g; }
  Image* image() const;

  // Interactable, and allowed by every canvas group above.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(PointerEventData* eventData) override;
  void OnDeselect(PointerEventData* eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Follows canvas-group changes (derived classes call this when they update).
  void Update() override;

 protected:
  // Shows a state on the target graphic.
  virtual void DoStateTransition(SelectionState state, bool instant);
  void EvaluateAndTransition(bool instant);

  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  SpriteState spriteState_;
  Ref<Graphic> targetGraphic_;

 private:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  int shownState_ = -1;
  Ref<Sprite> normalSprite_;
};

}  // namespace engine
