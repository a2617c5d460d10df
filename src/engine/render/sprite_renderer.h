// SpriteRenderer: draws a sprite as a quad in the object's x-y plane, tinted
// by a colour, with the shared "Sprites/Default" material unless given one.
#pragma once

#include "engine/core/math/color.h"
#include "engine/data/sprite.h"
#include "engine/render/renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
  ENGINE_COMPONENT(SpriteRenderer)
  ENGINE_FIELDS(SpriteRenderer, FIELD_BASE(Renderer), FIELD_AS("sprite", sprite_), FIELD_AS("color", color_),
                FIELD_AS("flipX", flipX_), FIELD_AS("flipY", flipY_))

 public:
  SpriteRenderer();
  SpriteRenderer(const SpriteRenderer& other);

  Sprite* sprite() const { return sprite_.get(); }
  void set_sprite(Sprite* sprite) { sprite_ = sprite; }
  Color color() const { return color_; }
  void set_color(const Color& color) { color_ = color; }
  bool flipX() const { return flipX_; }
  void set_flipX(bool v) { flipX_ = v; }
  bool flipY() const { return flipY_; }
  void set_flipY(bool v) { flipY_ = v; }

  Bounds bounds() const override;
  bool GetRenderGeometry(RenderGeometry& out) override;

  // The shared material sprites use by default (in the runtime pool).
  static Material* DefaultMaterial();

 private:
  Ref<Sprite> sprite_;
  Color color_ = Color::white();
  bool flipX_ = false;
  bool flipY_ = false;
  MeshData quad_;
};

}  // namespace engine
