// Portrait: shows the picture of what the customer asks for, either on the
// notepad (a UI raw image with a border image) or as a 3D frame (a renderer
// with frame renderers).
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/data/fields.h"
#include "engine/data/texture.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"

class Portrait : public engine::Behaviour {
  ENGINE_COMPONENT(Portrait)
  ENGINE_FIELDS(Portrait, FIELD(rawImage), FIELD(borderImage), FIELD(image), FIELD(border),
                FIELD(portraitMaterialTexture), FIELD(portraitMaterialColor))

 public:
  engine::Ref<engine::RawImage> rawImage;
  engine::Ref<engine::Image> borderImage;
  // The renderer that shows the picture in 3D.
  engine::Ref<engine::Renderer> image;
  // The frame's renderers; they share the first one's material.
  std::vector<engine::Ref<engine::Renderer>> border;
  std::string portraitMaterialTexture = "_MainTex";
  std::string portraitMaterialColor = "_Color";

  bool hasRawImage() const { return static_cast<bool>(rawImage); }
  void InitWith(engine::Texture* texture, const engine::Color& borderColor);
};
