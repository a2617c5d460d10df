// SlicedFilledImage: a nine-sliced image that is also filled: the fill
// amount cuts the whole sliced frame (borders and middle together) along
// the fill direction, so a progress bar keeps its rounded ends while it
// grows. Horizontal fills run from the left or right (fillOrigin 0 or 1),
// vertical ones from the bottom or top; the radial methods fill
// horizontally. Without a sprite it fills its plain colour.
#pragma once

#include "engine/ui/image.h"

namespace engine {

class SlicedFilledImage : public Image {
  ENGINE_COMPONENT(SlicedFilledImage)
  ENGINE_FIELDS(SlicedFilledImage, FIELD_BASE(Image))

 public:
  SlicedFilledImage();
  SlicedFilledImage(const SlicedFilledImage& other) = default;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace engine
