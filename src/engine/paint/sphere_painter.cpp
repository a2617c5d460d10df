/*
 * Stamps a brush on paint targets, either as a sphere at a world point or as a disc at texture
 * coordinates on one target, and returns the sum of what the targets report.
 */
#include "engine/paint/sphere_painter.h"

#include "engine/core/game_object.h"
#include "engine/paint/paint_target.h"
#include "engine/render/renderer.h"

namespace engine {

int SpherePainter::PaintAt(const Vector3& worldPoint, float pressure) const {
  int changed = 0;
  // A copy: painting may activate targets, which registers them.
  const std::vector<PaintTarget*> targets = PaintTarget::ActiveTargets();
  for (PaintTarget* target : targets) {
    Renderer* renderer = target->gameObject()->GetComponent<Renderer>();
    if (!renderer) continue;
    Bounds reach = renderer->bounds();
    // The box grows by the brush before the test, so a point just off the surface still paints.
    reach.Expand(brush.radius * 2.0f);
    if (!reach.Contains(worldPoint)) continue;
    changed += target->PaintSphere(brush, worldPoint, group, pressure);
  }
  return changed;
}

int SpherePainter::PaintAtTextureCoord(PaintTarget* target, const Vector2& uv, float pressure) const {
  return target ? target->PaintDisc(brush, uv, group, pressure) : 0;
}

}  // namespace engine
