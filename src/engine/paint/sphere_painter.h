// SpherePainter: the painting component a painter object carries. Each hit
// handed to it stamps its brush (colour, radius, edge, blend mode) as a
// sphere on every active paint target of its group within reach, or as a
// disc at a hit's texture coordinates.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/paint/paint_brush.h"

namespace engine {

class PaintTarget;

class SpherePainter : public Behaviour {
  ENGINE_COMPONENT(SpherePainter)
  ENGINE_FIELDS(SpherePainter, FIELD(brush), FIELD(group))

 public:
  PaintBrush brush;
  // Paints only the paint textures of this group (10: normal maps).
  int group = 0;

  Color color() const { return brush.color; }
  void set_color(const Color& c) { brush.color = c; }
  float radius() const { return brush.radius; }
  void set_radius(float r) { brush.radius = r; }
  PaintBlendMode blendMode() const { return brush.blendMode; }
  void set_blendMode(PaintBlendMode mode, const Vector4& weights = Vector4(1.0f)) {
    brush.blendMode = mode;
    brush.channelWeights = weights;
  }

  // A sphere at a world point on every active target it reaches; returns
  // the texels changed.
  int PaintAt(const Vector3& worldPoint, float pressure = 1.0f) const;
  // A disc at texture coordinates on one target.
  int PaintAtTextureCoord(PaintTarget* target, const Vector2& uv, float pressure = 1.0f) const;
};

}  // namespace engine
