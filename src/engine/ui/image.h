// Image: draws a sprite in its rectangle: stretched (simple), nine-sliced by
// the sprite's border (sliced), repeated (tiled), or partly filled
// horizontally, vertically or radially (filled), optionally keeping the
// sprite's aspect. Without a sprite it draws its colour. It reports the
// sprite's size to layouts and can refuse hits on transparent pixels.
#pragma once

#include "engine/data/sprite.h"
#include "engine/ui/canvas_raycast_filter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_interfaces.h"

namespace engine {

class Image : public Graphic, public ILayoutElement, public ICanvasRaycastFilter {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  ENGINE_NESTED_ENUM(Type, Simple, Sliced, Tiled, Filled)
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  ENGINE_NESTED_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)
  // fillOrigin values per method.
  enum class OriginHorizontal { Left = 0, Right = 1 };
  enum class OriginVertical { Bottom = 0, Top = 1 };
  enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
  enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
  enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

  ENGINE_COMPONENT(Image)
  ENGINE_FIELDS(Image, FIELD_BASE(Graphic), FIELD_AS("sprite", sprite_), FIELD_AS("type", type_),
                FIELD_AS("preserveAspect", preserveAspect_), FIELD_AS("fillCenter", fillCenter_),
                FIELD_AS("fillMethod", fillMethod_), FIELD_AS("fillAmount", fillAmount_),
                FIELD_AS("fillClockwise", fillClockwise_), FIELD_AS("fillOrigin", fillOrigin_),
                FIELD_AS("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier_),
                FIELD_AS("alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold_))

 public:
  Image() = default;
  Image(const Image& other) = default;

  Sprite* sprite() const { return sprite_.get(); }
  void set_sprite(Sprite* s);
  Type type() const { return type_; }
  void set_type(Type t);
  bool preserveAspect() const { return preserveAspect_; }
  void set_preserveAspect(bool v);
  bool fillCenter() const { return fillCenter_; }
  void set_fillCenter(bool v);
  FillMethod fillMethod() const { return fillMethod_; }
  void set_fillMethod(FillMethod m);
  // Clamped to [0, 1]; a value that is not a number is refused.
  float fillAmount() const { return fillAmount_; }
  void set_fillAmount(float v);
  bool fillClockwise() const { return fillClockwise_; }
  void set_fillClockwise(bool v);
  int fillOrigin() const { return fillOrigin_; }
  void set_fillOrigin(int v);
  float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
  void set_pixelsPerUnitMultiplier(float v);
  // Hits need at least this alpha under the point (0: every hit counts).
  float alphaHitTestMinimumThreshold() const { return alphaHitTestMinimumThreshold_; }
  void set_alphaHitTestMinimumThreshold(float v) { alphaHitTestMinimumThreshold_ = v; }

  // Sprite pixels per canvas unit.
  float pixelsPerUnit() const;
  bool hasBorder() const;
  // Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

  Texture* mainTexture() const override;

  float minWidth() const override { return 0.0f; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1.0f; }
  float minHeight() const override { return 0.0f; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1.0f; }

  bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  // The nine-slice grid over the rectangle: cell edges in x and y with their
  // texture coordinates (borders shrunk in proportion when they don't fit).
  struct SliceGrid {
    float xs[4], ys[4], us[4], vs[4];
  };
  SliceGrid Slices() const;
  bool BorderFits() const;

 private:
  Rect DrawingRect() const;
  void Simple(VertexHelper& vh) const;
  void Sliced(VertexHelper& vh) const;
  void Tiled(VertexHelper& vh);
  void Filled(VertexHelper& vh) const;

  Ref<Sprite> sprite_;
  Type type_ = Type::Simple;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  bool fillClockwise_ = true;
  int fillOrigin_ = 0;
  float pixelsPerUnitMultiplier_ = 1.0f;
  float alphaHitTestMinimumThreshold_ = 0.0f;
};

}  // namespace engine
