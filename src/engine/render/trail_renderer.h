// TrailRenderer: leaves a ribbon behind its moving object. Points are laid
// down where the object has moved at least minVertexDistance and fade out
// after `time` seconds; the width (widthCurve x widthMultiplier) and colour
// (colorGradient) run from the head (0) to the oldest point (1).
#pragma once

#include <vector>

#include "engine/core/math/animation_curve.h"
#include "engine/core/math/gradient.h"
#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
  ENGINE_COMPONENT(TrailRenderer)
  ENGINE_FIELDS(TrailRenderer, FIELD_BASE(Renderer), FIELD(time), FIELD(widthMultiplier), FIELD(widthCurve),
                FIELD(colorGradient), FIELD(minVertexDistance), FIELD(emitting), FIELD(autodestruct))

 public:
  TrailRenderer();
  TrailRenderer(const TrailRenderer& other);

  float time = 5.0f;
  float widthMultiplier = 1.0f;
  AnimationCurve widthCurve = AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  Gradient colorGradient;
  float minVertexDistance = 0.1f;
  // While false no new points are laid down; the old ones still fade.
  bool emitting = true;
  // Destroys the object once it has stood still with no points left.
  bool autodestruct = false;

  float startWidth() const { return widthCurve.Evaluate(0.0f) * widthMultiplier; }
  void set_startWidth(float w);
  void set_endWidth(float w);

  // Removes every point.
  void Clear() {
    points_.clear();
    hasLaid_ = false;
  }
  int positionCount() const { return static_cast<int>(points_.size()); }
  // Point i, newest first.
  Vector3 GetPosition(int index) const;

  Bounds bounds() const override { return bounds_; }
  bool GetRenderGeometry(RenderGeometry& out) override;

  // Records the object's position now: drops expired points and lays a new
  // one when due. Drawing calls it; tests may too.
  void Sample();

 private:
  struct Point {
    Vector3 position;
    double born;
  };
  std::vector<Point> points_;  // newest first
  MeshData data_;
  Bounds bounds_;
  double lastSample_ = -1.0;
  Vector3 lastLaid_{0.0f};
  bool hasLaid_ = false;
};

}  // namespace engine
