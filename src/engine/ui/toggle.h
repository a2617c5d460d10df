// Toggle: an on/off control. A click flips isOn; the change shows on its
// check graphic (faded in or out) and raises onValueChanged, unless set
// with SetIsOnWithoutNotify. In a toggle group, turning one on turns the
// others off.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  enum class ToggleTransition { None = 0, Fade = 1 };
  ENGINE_NESTED_ENUM(ToggleTransition, None, Fade)

  ENGINE_COMPONENT(Toggle)
  ENGINE_FIELDS(Toggle, FIELD_BASE(Selectable), FIELD_AS("isOn", isOn_), FIELD_AS("toggleTransition", toggleTransition_),
                FIELD_AS("graphic", graphic_), FIELD_AS("group", group_), FIELD_AS("onValueChanged", onValueChanged_))

 public:
  Toggle() = default;
  Toggle(const Toggle& other) = default;

  bool isOn() const { return isOn_; }
  void set_isOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }
  UIEvent<bool>& onValueChanged() { return onValueChanged_; }
  Graphic* graphic() const { return graphic_.get(); }
  void set_graphic(Graphic* g);
  ToggleTransition toggleTransition() const { return toggleTransition_; }
  void set_toggleTransition(ToggleTransition t) { toggleTransition_ = t; }
  ToggleGroup* group() const;
  void set_group(ToggleGroup* group);

  void OnPointerClick(PointerEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool sendCallback);
  void PlayEffect(bool instant);

  bool isOn_ = true;
  ToggleTransition toggleTransition_ = ToggleTransition::Fade;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
  UIEvent<bool> onValueChanged_;
};

}  // namespace engine
