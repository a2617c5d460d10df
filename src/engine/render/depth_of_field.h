// DepthOfField: an image effect that blurs what lies off the focus plane the
// way a camera lens does. The blur of each pixel is the lens's circle of
// confusion for its depth: focal length f (mm) over aperture N (f-number)
// gives the lens opening, on a 24 mm high sensor; what lies at the focus
// distance (world units, or the distance to `focusTarget` along the view
// when it is set) stays sharp.
#pragma once

#include "engine/data/fields.h"
#include "engine/render/image_effect.h"

namespace engine {

class Transform;

class DepthOfField : public ImageEffect {
  ENGINE_COMPONENT(DepthOfField)
  ENGINE_FIELDS(DepthOfField, FIELD(focusDistance), FIELD(aperture), FIELD(focalLength), FIELD(focusTarget),
                FIELD(maxBlurRadius), FIELD(unitsPerMeter))

 public:
  DepthOfField() = default;
  DepthOfField(const DepthOfField& other) = default;

  float focusDistance = 10.0f;
  float aperture = 5.6f;     // f-number
  float focalLength = 50.0f; // millimetres
  Ref<Transform> focusTarget;
  float maxBlurRadius = 8.0f;  // pixels
  float unitsPerMeter = 1.0f;  // world units in a metre

  // The blur radius in pixels for something at `distance` (world units),
  // on a viewport `height` pixels high.
  float BlurRadius(float distance, int height) const;
  // The focus distance in use (the target's when set).
  float CurrentFocusDistance(const Camera& camera) const;

  bool needsDepth() const override { return true; }
  void OnRenderImage(ImageEffectFrame& frame) override;

 private:
  float BlurRadiusAt(float distance, float focus, int height) const;
  bool reported_ = false;
};

}  // namespace engine
