/*
 * Edits one line of text that is stored as UTF-8 but changed as code points. Activation selects
 * the object and takes focus; OnUpdateSelected then applies each frame's input to the text.
 * Setters and typing both go through SetText, which filters the string, refreshes the label and
 * then raises the change event. Return, Escape, deselection and disabling all end in
 * DeactivateInputField, which raises onEndEdit once per edit.
 */
#include "engine/ui/input_field.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rich_text.h"

namespace engine {
namespace {

// Appends a code point as UTF-8.
void Append(std::string& s, char32_t c) {
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Encode(const std::vector<char32_t>& codes) {
  std::string s;
  for (char32_t c : codes) Append(s, c);
  return s;
}

}  // namespace

// Focus stays at its defaults, so a copy of a field that is being edited does not start out
// focused.
InputField::InputField(const InputField& other)
    : Selectable(other),
      text_(other.text_),
      characterLimit_(other.characterLimit_),
      readOnly_(other.readOnly_),
      textComponent_(other.textComponent_),
      placeholder_(other.placeholder_),
      onValueChanged_(other.onValueChanged_),
      onEndEdit_(other.onEndEdit_) {}

void InputField::SetText(std::string value, bool notify) {
  std::vector<char32_t> codes = DecodeUtf8(value);
  // One line: line breaks are dropped.
  std::erase_if(codes, [](char32_t c) { return c == '\n' || c == '\r'; });
  // The limit counts code points, not bytes, so an accented letter stored in two bytes can use one
  // place.
  if (characterLimit_ > 0 && codes.size() > static_cast<std::size_t>(characterLimit_))
    codes.resize(static_cast<std::size_t>(characterLimit_));
  std::string clean = Encode(codes);
  // Compared after filtering, so a value that differs only by dropped characters raises nothing.
  if (clean == text_) return;
  text_ = std::move(clean);
  UpdateLabel();
  if (notify) onValueChanged_.Invoke(text_);
}

void InputField::set_text(std::string value) { SetText(std::move(value), true); }
void InputField::SetTextWithoutNotify(std::string value) { SetText(std::move(value), false); }

void InputField::set_characterLimit(int n) {
  characterLimit_ = n < 0 ? 0 : n;
  SetText(text_, true);
}

void InputField::set_textComponent(Text* t) {
  textComponent_ = t;
  UpdateLabel();
}

void InputField::set_placeholder(Graphic* g) {
  placeholder_ = g;
  UpdateLabel();
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent_.get()) {
    // Typed tags show as plain characters instead of being read as markup.
    t->set_supportRichText(false);
    t->set_text(text_);
  }
  if (Graphic* p = placeholder_.get()) p->set_enabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable() || readOnly_) return;
  // The selection is left alone if this object already has it or the event system is in the middle
  // of selecting. Focus is taken either way, even with no event system.
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != gameObject() &&
                                                !es->alreadySelecting())
    es->SetSelectedGameObject(gameObject());
  focused_ = true;
  // Text typed in the frame of the click belongs to whatever had focus before.
  focusedFrame_ = Time::frameCount();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that deselects or disables this field does not raise
  // onEndEdit again.
  focused_ = false;
  onEndEdit_.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  ActivateInputField();
}

void InputField::OnUpdateSelected() {
  if (!focused_ || focusedFrame_ == Time::frameCount()) return;
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
      Input::GetKeyDown(KeyCode::Escape)) {
    DeactivateInputField();
    return;
  }
  std::vector<char32_t> codes = DecodeUtf8(text_);
  bool changed = false;
  bool end = false;
  if (Input::GetKeyDown(KeyCode::Backspace) && !codes.empty()) {
    codes.pop_back();
    changed = true;
  }
  for (char32_t c : DecodeUtf8(Input::inputString())) {
    if (c == '\b') {
      if (!codes.empty()) codes.pop_back();
      changed = true;
    } else if (c == '\n' || c == '\r') {
      end = true;
      break;
    } else if (c >= 0x20 && c != 0x7F) {
      // Skips just this character, so a later backspace or line break in the same input still
      // counts.
      if (characterLimit_ > 0 && codes.size() >= static_cast<std::size_t>(characterLimit_)) continue;
      codes.push_back(c);
      changed = true;
    }
  }
  // Text goes in before the edit ends: input of ab, a line break and cd adds ab, drops cd, and
  // onEndEdit receives the stored result.
  if (changed) SetText(Encode(codes), true);
  if (end) DeactivateInputField();
}

void InputField::OnDeselect(PointerEventData* eventData) {
  DeactivateInputField();
  Selectable::OnDeselect(eventData);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  // The copy constructor takes over text_ without touching the label or the placeholder, so both
  // are brought in line here.
  UpdateLabel();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace engine
