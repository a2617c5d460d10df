// LineRenderer: a ribbon through a list of points (world space, or the
// object's local space), optionally closed into a loop, with a width curve
// and a colour gradient from the first point (0) to the last (1).
#pragma once

#include <vector>

#include "engine/core/math/animation_curve.h"
#include "engine/core/math/gradient.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  ENGINE_COMPONENT(LineRenderer)
  ENGINE_FIELDS(LineRenderer, FIELD_BASE(Renderer), FIELD(positions), FIELD(useWorldSpace), FIELD(loop),
                FIELD(widthMultiplier), FIELD(widthCurve), FIELD(colorGradient))

 public:
  LineRenderer();
  LineRenderer(const LineRenderer& other);

  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  bool loop = false;
  float widthMultiplier = 1.0f;
  AnimationCurve widthCurve = AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  Gradient colorGradient;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void set_positionCount(int n) { positions.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }
  void set_startWidth(float w);
  void set_endWidth(float w);
  void set_startColor(const Color& c);
  void set_endColor(const Color& c);

  Bounds bounds() const override { return bounds_; }
  bool GetRenderGeometry(RenderGeometry& out) override;

 private:
  MeshData data_;
  Bounds bounds_;
};

// A curve from `start` at 0 to `end` at 1 (lines and trails).
AnimationCurve WidthRamp(float start, float end);

}  // namespace engine
