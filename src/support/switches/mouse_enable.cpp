/*
 * Polls button 0 on each update and gives two optional objects opposite active states.
 */
#include "support/switches/mouse_enable.h"

#include "engine/input/input.h"

void MouseEnable::Update() {
  const bool pressed = engine::Input::GetMouseButton(0);
  if (enableWhenClick) enableWhenClick->SetActive(pressed);
  if (enbaleWhenNoClick) enbaleWhenNoClick->SetActive(!pressed);
}
