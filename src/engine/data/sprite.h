// Sprite: a rectangle of a texture drawn as a quad, with its pivot, its
// nine-slice border and the number of texture pixels per world unit.
#pragma once

#include <array>

#include "engine/core/math/bounds.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector.h"
#include "engine/core/object.h"
#include "engine/data/texture2d.h"

namespace engine {

class Sprite : public Object {
 public:
  static constexpr const char* kTypeName = "Sprite";
  const char* TypeName() const override { return kTypeName; }

  // A sprite in the runtime pool showing `rect` (pixels) of `texture`, with
  // `pivot` normalised to the rect (0..1) and `border` in pixels (left,
  // bottom, right, top). A missing texture, a rect outside it or a
  // non-positive pixelsPerUnit log an error and give null.
  static Sprite* Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit = 100.0f,
                        unsigned extrude = 0, const Vector4& border = Vector4(0.0f));

  Sprite() = default;
  Sprite(const Sprite& other) = default;

  Texture2D* texture() const { return texture_.get(); }
  const Rect& rect() const { return rect_; }
  const Rect& textureRect() const { return rect_; }
  // The pivot in pixels from the rect's lower left corner.
  Vector2 pivot() const { return pivot_; }
  const Vector4& border() const { return border_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // The quad in local units, around the pivot.
  Bounds bounds() const;
  // The texture coordinates of the rect's corners: lower left, upper right.
  Vector2 uvMin() const;
  Vector2 uvMax() const;

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_{0.0f};
  Vector4 border_{0.0f};
  float pixelsPerUnit_ = 100.0f;
};

}  // namespace engine
