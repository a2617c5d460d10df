/*
 * Paints where fingers, or a hovering mouse, point on screen. Each LateUpdate refreshes the finger
 * list, then walks every accepted finger along its path in even steps. Each step casts a ray from
 * the camera and submits the hit under the finger's index as stroke id. A step that finds nothing
 * to paint breaks the stroke.
 */
#include "engine/paint/screen_painter.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/paint/paint_target.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

namespace engine {

ScreenPainter::ScreenPainter(const ScreenPainter& other)
    : ConnectablePainter(other),
      camera(other.camera),
      spacing(other.spacing),
      layers(other.layers),
      offset(other.offset),
      touchOffset(other.touchOffset),
      preview(other.preview),
      smoothing(other.smoothing) {}

void ScreenPainter::OnDisable() { ResetConnections(); }

void ScreenPainter::LateUpdate() {
  input_.smoothing = smoothing;
  input_.Update();
  std::vector<PaintFinger>& fingers = input_.fingers();
  if (preview) {
    // The preview gives way as soon as a finger is down, and its stroke is broken so that later
    // hovering does not continue from the old spot.
    if (Input::mousePresent() && fingers.empty()) {
      const Vector3 m = Input::mousePosition();
      PaintScreenPoint(kPreviewStroke, Vector2(m.x, m.y), 1.0f);
    } else {
      BreakStroke(kPreviewStroke);
    }
  }
  for (std::size_t i = fingers.size(); i-- > 0;) {
    if (!ShouldPaintFinger(fingers[i])) continue;
    PaintFingerPath(fingers[i]);
  }
}

void ScreenPainter::PaintFingerPath(PaintFinger& f) {
  // The floor of half a pixel keeps the walk below from stalling on zero or negative spacing.
  const float step = spacing > 0.5f ? spacing : 0.5f;
  // A stroke broken by a miss restarts at the finger's current position, so the gap is not filled
  // in.
  if (f.down || !HasOpenStroke(f.index)) {
    // The stroke starts at the finger's first point.
    BreakStroke(f.index);
    f.walked = f.screenPosition;
    PaintScreenPoint(f.index, f.walked, f.pressure);
  } else {
    const Vector2 target = f.screenPosition;
    float remaining = glm::length(target - f.walked);
    // With spacing 10, a move of 25 paints at 10 and 20; walked stays there, and the last 5 count
    // towards the next frame.
    if (remaining >= step) {
      const Vector2 dir = (target - f.walked) / remaining;
      int guard = 0;
      while (remaining >= step && guard++ < 10000) {
        f.walked += dir * step;
        remaining -= step;
        PaintScreenPoint(f.index, f.walked, f.pressure);
      }
    }
    // A lifted finger has no next frame, so the leftover short step is painted now.
    if (f.up && remaining > 0.0f) {
      f.walked = target;
      PaintScreenPoint(f.index, f.walked, f.pressure);
    }
  }
  if (f.up) BreakStroke(f.index);
}

void ScreenPainter::PaintScreenPoint(int stroke, Vector2 p, float pressure) {
  p = AdjustScreenPoint(p);
  Camera* cam = camera ? camera.get() : Camera::main();
  if (!cam) {
    BreakStroke(stroke);
    return;
  }
  if (touchOffset != 0.0f && Input::touchCount() > 0) {
    const float dpi = Input::dpi();
    p.y += touchOffset * (dpi > 0.0f ? 200.0f / dpi : 1.0f);
  }
  RaycastHit hit;
  if (!Physics::Raycast(cam->ScreenPointToRay(Vector3(p, 0.0f)), hit, Physics::Infinity, layers)) {
    BreakStroke(stroke);
    return;
  }
  GameObject* object = hit.collider ? hit.collider->gameObject() : nullptr;
  PaintTarget* target = PaintTarget::FindOn(object);
  if (!target) {
    ReportUnpaintable(object);
    BreakStroke(stroke);
    return;
  }
  PaintHit h;
  // Lifts the point off the surface along its normal; a negative offset sinks it.
  h.point = hit.point + hit.normal * offset;
  h.normal = hit.normal;
  h.textureCoord = hit.textureCoord;
  h.target = target;
  h.pressure = pressure;
  SubmitHit(stroke, h);
}

void ScreenPainter::ReportUnpaintable(GameObject* object) {
  if (!object) return;
  const int id = object->GetInstanceID();
  // Objects are remembered by id, so holding the mouse over one logs a single error rather than
  // one per frame.
  if (std::find(reported_.begin(), reported_.end(), id) != reported_.end()) return;
  reported_.push_back(id);
  Debug::LogError("ScreenPainter on '" + gameObject()->name() + "': '" + object->name() +
                  "' has no paint target; nothing is painted there");
}

}  // namespace engine
