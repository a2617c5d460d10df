/*
 * Turns the list of points into ribbon geometry each time GetRenderGeometry is called: the points
 * are brought to world space, width and colour are given as functions of t, and RibbonGeometry
 * builds into data_ and bounds_. The start and end setters rebuild the curve or gradient from its
 * two ends, so keys in between are lost.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/effect_shaders.h"
#include "engine/render/ribbon.h"

namespace engine {

AnimationCurve WidthRamp(float start, float end) { return AnimationCurve::Linear(0.0f, start, 1.0f, end); }

LineRenderer::LineRenderer() { set_sharedMaterial(DefaultEffectMaterial()); }

// The built mesh and bounds are left out; GetRenderGeometry makes them anew.
LineRenderer::LineRenderer(const LineRenderer& other)
    : Renderer(other),
      positions(other.positions),
      useWorldSpace(other.useWorldSpace),
      loop(other.loop),
      widthMultiplier(other.widthMultiplier),
      widthCurve(other.widthCurve),
      colorGradient(other.colorGradient) {}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index < 0 || index >= positionCount()) return;
  positions[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::set_startWidth(float w) {
  // The multiplier is folded into the far end before it is reset to 1, so that end keeps its
  // width: a flat curve of 1 with multiplier 2 and w = 4 becomes 4 to 2.
  widthCurve = WidthRamp(w, widthCurve.Evaluate(1.0f) * widthMultiplier);
  widthMultiplier = 1.0f;
}

void LineRenderer::set_endWidth(float w) {
  widthCurve = WidthRamp(widthCurve.Evaluate(0.0f) * widthMultiplier, w);
  widthMultiplier = 1.0f;
}

void LineRenderer::set_startColor(const Color& c) {
  Color end = colorGradient.Evaluate(1.0f);
  colorGradient.SetKeys({{Color(c.r, c.g, c.b, 1.0f), 0.0f}, {Color(end.r, end.g, end.b, 1.0f), 1.0f}},
                        {{c.a, 0.0f}, {end.a, 1.0f}});
}

void LineRenderer::set_endColor(const Color& c) {
  Color start = colorGradient.Evaluate(0.0f);
  colorGradient.SetKeys({{Color(start.r, start.g, start.b, 1.0f), 0.0f}, {Color(c.r, c.g, c.b, 1.0f), 1.0f}},
                        {{start.a, 0.0f}, {c.a, 1.0f}});
}

bool LineRenderer::GetRenderGeometry(RenderGeometry& out) {
  if (positions.size() < 2) return false;
  std::vector<Vector3> world = positions;
  if (!useWorldSpace && transform()) {
    Matrix4x4 m = transform()->localToWorldMatrix();
    for (Vector3& p : world) p = Mat4::MultiplyPoint3x4(m, p);
  }
  Camera* cam = FacingCamera();
  RibbonStyle style;
  // Without a camera the ribbon faces a viewpoint 10 units towards -z from the first point.
  style.viewer = cam ? cam->transform()->position() : world.front() - Vector3(0.0f, 0.0f, 10.0f);
  style.loop = loop;
  style.width = [&](float t) { return widthCurve.Evaluate(t) * widthMultiplier; };
  style.color = [&](float t) { return colorGradient.Evaluate(t); };
  return RibbonGeometry(world, style, data_, bounds_, out);
}

}  // namespace engine
