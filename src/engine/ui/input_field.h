// InputField: an editable single-line text. A click focuses it; while
// focused it takes the text typed (engine::Input's input string: the
// window's keyboard, or scripted text in tests), Backspace removes the last
// character, and Return, Escape or losing the selection end the edit. It
// shows its text in a Text and a placeholder while empty, and raises
// onValueChanged on every change and onEndEdit when editing ends.
#pragma once

#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
  ENGINE_COMPONENT(InputField)
  ENGINE_FIELDS(InputField, FIELD_BASE(Selectable), FIELD_AS("text", text_), FIELD_AS("characterLimit", characterLimit_),
                FIELD_AS("readOnly", readOnly_), FIELD_AS("textComponent", textComponent_),
                FIELD_AS("placeholder", placeholder_), FIELD_AS("onValueChanged", onValueChanged_),
                FIELD_AS("onEndEdit", onEndEdit_))

 public:
  InputField() = default;
  InputField(const InputField& other);

  const std::string& text() const { return text_; }
  // Raises onValueChanged when it changes (cut to the character limit).
  void set_text(std::string value);
  void SetTextWithoutNotify(std::string value);
  // Characters, 0 for no limit.
  int characterLimit() const { return characterLimit_; }
  void set_characterLimit(int n);
  bool readOnly() const { return readOnly_; }
  void set_readOnly(bool v) { readOnly_ = v; }
  Text* textComponent() const { return textComponent_.get(); }
  void set_textComponent(Text* t);
  Graphic* placeholder() const { return placeholder_.get(); }
  void set_placeholder(Graphic* g);
  bool isFocused() const { return focused_; }

  UIEvent<std::string>& onValueChanged() { return onValueChanged_; }
  UIEvent<std::string>& onEndEdit() { return onEndEdit_; }

  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnUpdateSelected() override;
  void OnDeselect(PointerEventData* eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetText(std::string value, bool notify);
  void UpdateLabel();

  std::string text_;
  int characterLimit_ = 0;
  bool readOnly_ = false;
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
  UIEvent<std::string> onValueChanged_;
  UIEvent<std::string> onEndEdit_;
  bool focused_ = false;
  int focusedFrame_ = -1;
};

}  // namespace engine
