// GraphicRaycaster: finds the graphics of its canvas under a screen point
// for the event system (and for graphics of nested canvases that have no
// raycaster of their own). BaseRaycaster is what the event system asks.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/event_data.h"

namespace engine {

class Camera;
class Canvas;

class BaseRaycaster : public Behaviour {
 public:
  const char* TypeName() const override { return "BaseRaycaster"; }
  virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  virtual Camera* eventCamera() const = 0;
  // Overlay canvases sort above camera and world ones, then by these.
  virtual int sortOrderPriority() const = 0;
  virtual int renderOrderPriority() const = 0;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  BaseRaycaster() = default;
  BaseRaycaster(const BaseRaycaster& other) : Behaviour(other) {}
};

class GraphicRaycaster : public BaseRaycaster {
  ENGINE_COMPONENT(GraphicRaycaster)
  ENGINE_FIELDS(GraphicRaycaster, FIELD_AS("ignoreReversedGraphics", ignoreReversedGraphics_))

 public:
  GraphicRaycaster() = default;
  GraphicRaycaster(const GraphicRaycaster& other) = default;

  bool ignoreReversedGraphics() const { return ignoreReversedGraphics_; }
  void set_ignoreReversedGraphics(bool v) { ignoreReversedGraphics_ = v; }
  Canvas* canvas() const;

  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  Camera* eventCamera() const override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;

 private:
  bool ignoreReversedGraphics_ = true;
};

}  // namespace engine
