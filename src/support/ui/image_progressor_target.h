// ImageProgressorTarget: shows a Progressor's value as an image's fill.
#pragma once

#include "engine/ui/image.h"
#include "support/ui/progressor_target.h"

class ImageProgressorTarget : public ProgressorTarget {
  ENGINE_COMPONENT(ImageProgressorTarget)
  ENGINE_FIELDS(ImageProgressorTarget, FIELD(image))

 public:
  // The image on the same object when unset at creation.
  engine::Ref<engine::Image> image;

  void Awake() override;
  void SetValue(float value) override;
};
