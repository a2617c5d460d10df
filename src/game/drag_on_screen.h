// DragOnScreen: the free paint brush's screen drag. Only the drag state the
// rotate controller reads is here so far; the painting tools build the rest.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"

class DragOnScreen : public engine::Behaviour {
  ENGINE_COMPONENT(DragOnScreen)

 public:
  engine::Vector2 GetDragPosition() const { return dragPosition; }
  bool isDragging() const { return dragging; }

  engine::Vector2 dragPosition{0.0f};
  bool dragging = false;
};
