// RectMask2D: clips the elements below its object to its rectangle (as an
// axis-aligned box on the screen) and drops pointer hits outside it.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas_raycast_filter.h"

namespace engine {

class RectTransform;

class RectMask2D : public Behaviour, public ICanvasRaycastFilter {
  ENGINE_COMPONENT(RectMask2D)
  ENGINE_FIELDS(RectMask2D, FIELD_AS("padding", padding_))

 public:
  RectMask2D() = default;
  RectMask2D(const RectMask2D& other) = default;

  // Left, bottom, right, top: how far inside the rectangle the clip starts.
  Vector4 padding() const { return padding_; }
  void set_padding(const Vector4& p) { padding_ = p; }
  RectTransform* rectTransform() const;

  bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const override;

 private:
  Vector4 padding_{0.0f};
};

}  // namespace engine
