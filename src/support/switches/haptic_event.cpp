/*
 * Raises one static event with `strong`, on enable or on disable as `onEnable` selects.
 */
#include "support/switches/haptic_event.h"

engine::Event<bool> HapticEvent::OnHapticEvent;

void HapticEvent::OnEnable() {
  if (onEnable) OnHapticEvent.Raise(strong);
}

void HapticEvent::OnDisable() {
  if (!onEnable) OnHapticEvent.Raise(strong);
}
