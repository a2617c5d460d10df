// RawImage: draws any texture (a render texture, a downloaded picture) in
// its rectangle, showing the part of it given by uvRect.
#pragma once

#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
  ENGINE_COMPONENT(RawImage)
  ENGINE_FIELDS(RawImage, FIELD_BASE(Graphic), FIELD_AS("texture", texture_), FIELD_AS("uvRect", uvRect_))

 public:
  RawImage() = default;
  RawImage(const RawImage& other) = default;

  Texture* texture() const { return texture_.get(); }
  void set_texture(Texture* t);
  Rect uvRect() const { return uvRect_; }
  void set_uvRect(const Rect& r);
  // Sizes the rectangle to the texture's pixels times the uv rect.
  void SetNativeSize();

  Texture* mainTexture() const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Texture> texture_;
  Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
