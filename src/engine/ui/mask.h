// Mask: clips the elements below its object to the shape of its object's
// graphic (stencil style: the graphic's visible pixels), and drops pointer
// hits outside its rectangle. The graphic itself shows unless
// showMaskGraphic is off.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas_raycast_filter.h"

namespace engine {

class Graphic;
class RectTransform;

class Mask : public Behaviour, public ICanvasRaycastFilter {
  ENGINE_COMPONENT(Mask)
  ENGINE_FIELDS(Mask, FIELD_AS("showMaskGraphic", showMaskGraphic_))

 public:
  Mask() = default;
  Mask(const Mask& other) = default;

  bool showMaskGraphic() const { return showMaskGraphic_; }
  void set_showMaskGraphic(bool v) { showMaskGraphic_ = v; }
  Graphic* graphic() const;
  RectTransform* rectTransform() const;
  // Enabled, active and with an enabled graphic to mask with.
  bool MaskEnabled() const;

  bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const override;

 private:
  bool showMaskGraphic_ = true;
};

}  // namespace engine
