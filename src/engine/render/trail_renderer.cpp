/*
 * Keeps a newest-first list of timestamped positions and turns it into a camera-facing ribbon when
 * drawn. GetRenderGeometry first calls Sample, which drops expired points and may lay a new one,
 * then builds a line from them and hands it to RibbonGeometry with width and colour looked up by
 * age. Positions read between draws are therefore as old as the last sample.
 */
#include "engine/render/trail_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/effect_shaders.h"
#include "engine/render/ribbon.h"

namespace engine {

TrailRenderer::TrailRenderer() { set_sharedMaterial(DefaultEffectMaterial()); }

// Copies the settings but not the laid points, so a copy starts with an empty trail.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other),
      time(other.time),
      widthMultiplier(other.widthMultiplier),
      widthCurve(other.widthCurve),
      colorGradient(other.colorGradient),
      minVertexDistance(other.minVertexDistance),
      emitting(other.emitting),
      autodestruct(other.autodestruct) {}

void TrailRenderer::set_startWidth(float w) {
  widthMultiplier = 1.0f;
  widthCurve = WidthRamp(w, widthCurve.Evaluate(1.0f));
}

void TrailRenderer::set_endWidth(float w) {
  // The multiplier is folded into the start width before it is reset: a curve start of 0.5 with a
  // multiplier of 2 stays 1 wide.
  widthCurve = WidthRamp(widthCurve.Evaluate(0.0f) * widthMultiplier, w);
  widthMultiplier = 1.0f;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Sample() {
  const double now = Time::timeAsDouble();
  // Repeated draws at the same time value sample once.
  if (now == lastSample_) return;
  lastSample_ = now;
  // A negative or non-finite time counts as 0. Expired points are taken from the back, where the
  // oldest are.
  const double keep = std::isfinite(time) ? std::max(0.0f, time) : 0.0;
  while (!points_.empty() && now - points_.back().born > keep) points_.pop_back();
  if (!transform()) return;
  const Vector3 here = transform()->position();
  if (emitting && gameObject() && gameObject()->activeInHierarchy()) {
    // Measured from the last point laid, so a trail that faded while its
    // object stood still stays empty.
    if (!hasLaid_ || glm::length(here - lastLaid_) >= minVertexDistance) {
      points_.insert(points_.begin(), Point{here, now});
      lastLaid_ = here;
      hasLaid_ = true;
    }
  }
  // Tested after laying, so an emitting trail's first point saves its object from being destroyed
  // at once.
  if (autodestruct && points_.empty() && gameObject()) Object::Destroy(gameObject());
}

bool TrailRenderer::GetRenderGeometry(RenderGeometry& out) {
  Sample();
  if (points_.empty() || !transform()) return false;
  // The head follows the object between laid points.
  std::vector<Vector3> line;
  line.reserve(points_.size() + 1);
  const Vector3 here = transform()->position();
  // The head is skipped when it coincides with the newest point, which would give a zero-length
  // segment.
  if (emitting && glm::length(here - points_.front().position) > 1e-6f) line.push_back(here);
  for (const Point& p : points_) line.push_back(p.position);
  if (line.size() < 2) return false;
  Camera* cam = FacingCamera();
  RibbonStyle style;
  style.viewer = cam ? cam->transform()->position() : here - Vector3(0.0f, 0.0f, 10.0f);
  const double now = Time::timeAsDouble();
  const float span = time > 0.0f ? time : 1.0f;
  // Width and colour follow each point's age, so the trail fades as it ages.
  std::vector<float> ages(line.size(), 0.0f);
  // This is 1 when the head was added, which keeps age 0, and 0 otherwise.
  std::size_t first = line.size() - points_.size();
  for (std::size_t i = 0; i < points_.size(); ++i)
    ages[first + i] = std::clamp(static_cast<float>((now - points_[i].born) / span), 0.0f, 1.0f);
  const std::size_t n = line.size();
  // Blends the ages of neighbouring line points: with n = 5 and t = 0.6, f is 2.4, so the result
  // lies 40% of the way from ages[2] to ages[3].
  auto ageAt = [&](float t) {
    float f = t * static_cast<float>(n - 1);
    std::size_t i = std::min(static_cast<std::size_t>(f), n - 1);
    std::size_t j = std::min(i + 1, n - 1);
    return ages[i] + (ages[j] - ages[i]) * (f - static_cast<float>(i));
  };
  style.width = [&](float t) { return widthCurve.Evaluate(ageAt(t)) * widthMultiplier; };
  style.color = [&](float t) { return colorGradient.Evaluate(ageAt(t)); };
  return RibbonGeometry(line, style, data_, bounds_, out);
}

}  // namespace engine
