/*
 * Stamps the object's enabled sphere painters at a submitted hit and, for an open stroke, along
 * the way from its previous hit. last_ holds the latest hit of each open stroke, and SubmitHit
 * reads and then replaces it. BreakStroke and ResetConnections erase entries, so the next hit
 * stands alone.
 */
#include "engine/paint/connectable_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/paint/paint_target.h"
#include "engine/paint/sphere_painter.h"

namespace engine {

void ConnectablePainter::BreakStroke(int stroke) { last_.erase(stroke); }

void ConnectablePainter::ResetConnections() { last_.clear(); }

void ConnectablePainter::Stamp(const PaintHit& hit) const {
  for (SpherePainter* painter : gameObject()->GetComponents<SpherePainter>()) {
    if (!painter->isActiveAndEnabled()) continue;
    if (drawMode == PaintDrawMode::TextureCoordinates)
      painter->PaintAtTextureCoord(hit.target, hit.textureCoord, hit.pressure);
    else
      painter->PaintAt(hit.point, hit.pressure);
  }
}

void ConnectablePainter::SubmitHit(int stroke, const PaintHit& hit) {
  auto it = last_.find(stroke);
  // Coordinates on two different targets can't be joined, so a change of target starts afresh.
  const bool connect = drawMode != PaintDrawMode::Points && it != last_.end() &&
                       (drawMode != PaintDrawMode::TextureCoordinates || it->second.hit.target == hit.target);
  if (!connect) {
    Stamp(hit);
    last_[stroke] = Last{hit};
    return;
  }
  // The smallest radius sets the spacing, so every painter's stamps overlap.
  float radius = INFINITY;
  for (SpherePainter* painter : gameObject()->GetComponents<SpherePainter>())
    if (painter->isActiveAndEnabled() && painter->brush.radius > 0.0f) radius = std::min(radius, painter->brush.radius);
  const PaintHit from = it->second.hit;
  float length = 0.0f;
  if (drawMode == PaintDrawMode::TextureCoordinates)
    length = glm::length(hit.textureCoord - from.textureCoord);
  else
    length = glm::length(hit.point - from.point);
  const float spacing = std::isfinite(radius) ? radius * 0.5f : length;
  // A radius of 0.1 gives a spacing of 0.05, so a length of 0.12 takes ceil(2.4) = 3 steps of
  // 0.04. A zero length still gives one stamp.
  int steps = spacing > 0.0f ? static_cast<int>(std::ceil(length / spacing)) : 1;
  steps = std::clamp(steps, 1, 4096);
  // Starts at 1 because the previous hit is already stamped; the last step has t = 1, the new hit
  // itself.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    PaintHit h = hit;
    h.point = glm::mix(from.point, hit.point, t);
    h.textureCoord = glm::mix(from.textureCoord, hit.textureCoord, t);
    h.pressure = from.pressure + (hit.pressure - from.pressure) * t;
    Stamp(h);
  }
  it->second.hit = hit;
}

}  // namespace engine
