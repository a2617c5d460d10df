// PlaneDraggable: drags a decoration being placed on a plane between its
// start and its end position, snaps it to the end position (or to a point
// that the placement logic proposes), and lets it glide back to its start
// when released unsnapped. A decoration spin suspends it.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/plane.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

class PlaneDraggable : public engine::Behaviour {
  ENGINE_COMPONENT(PlaneDraggable)
  ENGINE_FIELDS(PlaneDraggable, FIELD(cam), FIELD(endPosition), FIELD(startPosition), FIELD(goBackPositionLerp),
                FIELD(snapDistance), FIELD(offset), FIELD(teleportUnderFinger), FIELD(teleportOffset))

 public:
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Transform> endPosition;
  engine::Vector3 startPosition{0.0f};
  // Share of the way back to the start per frame while neither dragged nor snapped.
  float goBackPositionLerp = 0.35f;
  // Snap to the end within this world distance when no snap query is set.
  float snapDistance = 0.1f;
  // Added to the position while dragged unsnapped.
  engine::Vector3 offset{0.0f, 0.1f, 0.0f};
  bool teleportUnderFinger = true;
  // Fractions of the screen width and height.
  engine::Vector2 teleportOffset{0.0f};

  // A query from a world position to a snap position, or none.
  std::function<std::optional<engine::Vector3>(const engine::Vector3&)> OnEvaluateSnap;
  engine::Event<> OnStartDragging;
  engine::Event<> OnDragged;
  engine::Event<> OnSnapped;
  engine::Event<> OnEndDragging;

  void Init();
  void StartDrag();
  bool isDragging() const { return dragging; }
  bool isSnapped() const { return snapped; }
  void OnDragRotateStart() {
    canDrag = false;
    dragging = false;
  }
  void OnDragRotateEnd() { canDrag = true; }

  void Awake() override { Init(); }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Plane plane;
  bool dragging = false;
  bool snapped = false;
  bool canDrag = true;
  engine::Vector3 startDragScreenOffset{0.0f};
};
