// Manipulable: the drag state of an object moved by a finger, with per-object
// and static drag events (sound and haptics listen to the static ones), and
// an object shown while a drag is in progress.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"

class Manipulable : public engine::Behaviour {
  ENGINE_COMPONENT(Manipulable)
  ENGINE_FIELDS(Manipulable, FIELD(toEnableWhenDragging))

 public:
  // Shown while a drag is in progress and the pointer is not over the UI.
  engine::Ref<engine::GameObject> toEnableWhenDragging;

  engine::Event<> OnDragStart;
  // True when the object moved in this step.
  engine::Event<bool> OnDragged;
  engine::Event<> OnDragEnd;
  static inline engine::Event<> OnGlobalDragStart;
  static inline engine::Event<bool> OnGlobalDragged;
  static inline engine::Event<> OnGlobalDragEnd;

  bool isDragging() const { return dragging && validDrag; }

  void OnEnable() override { validDrag = true; }
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 protected:
  void RaiseDragStart();
  void RaiseDragged(bool moved);
  void RaiseDragEnd();

  bool dragging = false;
  bool validDrag = false;
};
