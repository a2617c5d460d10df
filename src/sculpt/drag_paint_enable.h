// DragPaintEnable: shows an object exactly while the free brush on the same
// object paints.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"

class DragPaintEnable : public engine::Behaviour {
  ENGINE_COMPONENT(DragPaintEnable)
  ENGINE_FIELDS(DragPaintEnable, FIELD(toEnableOnPaint))

 public:
  engine::Ref<engine::GameObject> toEnableOnPaint;

  void OnPaintingReal(bool painting);

  void Awake() override;
  void OnEnable() override;
};
