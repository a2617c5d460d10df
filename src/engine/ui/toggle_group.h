// ToggleGroup: at most one of its toggles is on; with allowSwitchOff off,
// exactly one (when any are enabled).
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

namespace engine {

class Toggle;

class ToggleGroup : public Behaviour {
  ENGINE_COMPONENT(ToggleGroup)
  ENGINE_FIELDS(ToggleGroup, FIELD_AS("allowSwitchOff", allowSwitchOff_))

 public:
  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& other) : Behaviour(other), allowSwitchOff_(other.allowSwitchOff_) {}

  bool allowSwitchOff() const { return allowSwitchOff_; }
  void set_allowSwitchOff(bool v) { allowSwitchOff_ = v; }

  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  // Turns the others off (their notices sent when sendCallback).
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // One toggle on when switching off is not allowed; never more than one.
  void EnsureValidState();

  void Start() override { EnsureValidState(); }

 private:
  std::vector<Toggle*> Live() const;
  bool allowSwitchOff_ = false;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
