// Draggable: drags an object across a plane under the finger, keeping the
// finger's offset from the object, limited by half-space constraints and a
// largest distance from its start, with an elasticity that lets it overshoot
// those limits partly (the polish step's spray can).
#pragma once

#include <vector>

#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "sculpt/manipulable.h"

class Draggable : public Manipulable {
  ENGINE_COMPONENT(Draggable)

 public:
  struct SerializablePlane {
    ENGINE_FIELDS(SerializablePlane, FIELD(position), FIELD(normal), FIELD(active))
   public:
    engine::Vector3 position{0.0f};
    engine::Vector3 normal{0.0f, 0.0f, 1.0f};
    bool active = true;
  };

  ENGINE_FIELDS(Draggable, FIELD_BASE(Manipulable), FIELD(plane), FIELD(elasticity), FIELD(planeConstraints),
                FIELD(planesRelativeToStartPosition), FIELD(overrideStartPosition), FIELD(rotatePlanes),
                FIELD(maxDistanceToStartPosition), FIELD(cam))

 public:
  SerializablePlane plane;
  // Share of an overshoot that remains: 0 holds the object at a limit, 1 ignores the limits.
  float elasticity = 0.0f;
  // Half-spaces: the object may not go to the side a normal points to.
  std::vector<SerializablePlane> planeConstraints;
  bool planesRelativeToStartPosition = true;
  engine::Ref<engine::Transform> overrideStartPosition;
  // Normals are local directions, turned into world ones at the start.
  bool rotatePlanes = false;
  // World units; 0 or less: no limit.
  float maxDistanceToStartPosition = 0.0f;
  engine::Ref<engine::Camera> cam;

  void Init();
  engine::Vector3 GetStartPosition() const { return startPosition; }

  void Start() override;
  void OnMouseDrag() override;

 private:
  engine::Vector3 PlanePoint(const SerializablePlane& p) const {
    return planesRelativeToStartPosition ? startPosition + p.position : p.position;
  }

  engine::Vector3 startPosition{0.0f};
  engine::Vector3 startDragScreenOffset{0.0f};
};
