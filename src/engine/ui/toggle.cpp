/*
 * Keeps a toggle's state, its check graphic and its group in step. Changes made through the
 * setters go to Toggle::Set, which stores the value, lets the group react, fades the graphic and
 * then raises the event. The group switches its other toggles off through the same setters, so Set
 * runs on them while the first call is still in progress. Only active and enabled members take
 * part.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace engine {

ToggleGroup* Toggle::group() const { return group_.get(); }

void Toggle::set_group(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
  group_ = group;
  // An inactive toggle is not registered here; OnEnable does it later from the stored group_.
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::set_graphic(Graphic* g) {
  graphic_ = g;
  PlayEffect(true);
}

void Toggle::Set(bool value, bool sendCallback) {
  if (isOn_ == value) return;
  isOn_ = value;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // isOn_ is already written, so AnyTogglesOn sees the new value. When the last lit toggle goes
    // off and allowSwitchOff is false, nothing is on and this one is put back to true.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
      isOn_ = true;
      g->NotifyToggleOn(this, sendCallback);
    }
  }
  PlayEffect(toggleTransition_ == ToggleTransition::None);
  if (sendCallback) onValueChanged_.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
  Graphic* g = graphic_.get();
  if (!g) return;
  g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  set_isOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) g->RegisterToggle(this);
  PlayEffect(true);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
  Selectable::OnDisable();
}

void Toggle::Start() { PlayEffect(true); }

std::vector<Toggle*> ToggleGroup::Live() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& t : toggles_)
    if (t && t->isActiveAndEnabled()) out.push_back(t.get());
  return out;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  for (const Ref<Toggle>& t : toggles_)
    if (t.get() == toggle) return;
  toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  // Also sweeps out references whose toggle is gone.
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  // Live returns a separate vector, so a listener that registers or unregisters toggles does not
  // disturb this loop.
  for (Toggle* t : Live()) {
    if (t == toggle) continue;
    if (sendCallback)
      t->set_isOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : Live())
    if (t->isOn()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : Live())
    if (t->isOn()) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  std::vector<Toggle*> on = ActiveToggles();
  return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool old = allowSwitchOff_;
  // Without this, Set would find no toggle on after the last one went off and would turn it back
  // on.
  allowSwitchOff_ = true;
  for (Toggle* t : Live()) {
    if (sendCallback)
      t->set_isOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff_ = old;
}

void ToggleGroup::EnsureValidState() {
  std::vector<Toggle*> live = Live();
  if (!allowSwitchOff_ && !AnyTogglesOn() && !live.empty()) {
    live.front()->set_isOn(true);
    NotifyToggleOn(live.front());
  }
  std::vector<Toggle*> on = ActiveToggles();
  if (on.size() > 1) {
    // The earliest registered toggle wins. It stays on throughout, so the group has no reason to
    // restore the others.
    Toggle* first = GetFirstActiveToggle();
    for (Toggle* t : on)
      if (t != first) t->set_isOn(false);
  }
}

}  // namespace engine
