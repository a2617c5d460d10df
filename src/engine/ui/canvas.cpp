/*
 * Resolves a canvas's settings through its ancestors and fits a root screen-space canvas to the
 * screen or its camera's view. Scale factor, event camera and overlay state come from the topmost
 * enabled canvas, while sorting comes from the nearest one that overrides it or is root. Enabling
 * and disabling register the canvas with UISystem and remove it. UpdateDrivenRect writes size,
 * scale and pose into the RectTransform, and CheckDrawable tells whether the result has an area.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Canvas::set_renderMode(RenderMode mode) { renderMode_ = mode; }
void Canvas::set_worldCamera(Camera* camera) { worldCamera_ = camera; }

void Canvas::set_planeDistance(float distance) {
  if (!std::isfinite(distance)) {
    Debug::LogError("Canvas '" + gameObject()->name() + "': planeDistance is not a finite number; ignored");
    return;
  }
  planeDistance_ = distance;
}

void Canvas::set_scaleFactor(float factor) {
  // The negated comparison also catches NaN. Zero must be refused because UpdateDrivenRect divides
  // by this factor.
  if (!(factor > 0.0f) || !std::isfinite(factor)) {
    Debug::LogError("Canvas '" + gameObject()->name() + "': scaleFactor must be a positive number; got " +
                    std::to_string(factor));
    return;
  }
  scaleFactor_ = factor;
}

bool Canvas::isRootCanvas() const {
  // The walk starts at the parent and passes over disabled canvases, so a canvas becomes root when
  // those above it are switched off.
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>())
      if (c->isActiveAndEnabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // There is no early exit: the last match on the way up is the topmost canvas.
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>())
      if (c->isActiveAndEnabled()) root = c;
  return root;
}

Canvas* Canvas::sortingCanvas() const {
  if (overrideSorting_) return const_cast<Canvas*>(this);
  // A nested canvas that doesn't override is passed over. With A above B above C and no overrides,
  // C sorts with A.
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>())
      if (c->isActiveAndEnabled() && (c->overrideSorting_ || c->isRootCanvas())) return c;
  return const_cast<Canvas*>(this);
}

int Canvas::sortingOrder() const {
  const Canvas* s = sortingCanvas();
  return s == this ? sortingOrder_ : s->sortingOrder_;
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  return root == this ? scaleFactor_ : root->scaleFactor_;
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  switch (root->renderMode_) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return root->worldCamera_.get();
    case RenderMode::WorldSpace:
      return root->worldCamera_ ? root->worldCamera_.get() : Camera::main();
  }
  return nullptr;
}

bool Canvas::isOverlay() const {
  const Canvas* root = rootCanvas();
  // A camera canvas without a camera counts as overlay, matching UpdateDrivenRect, which then lays
  // it out in screen pixels.
  return root->renderMode_ == RenderMode::ScreenSpaceOverlay ||
         (root->renderMode_ == RenderMode::ScreenSpaceCamera && !root->worldCamera_);
}

RectTransform* Canvas::rectTransform() const {
  return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

void Canvas::ForceUpdateCanvases() { UISystem::UpdateCanvases(); }

void Canvas::Awake() { RectTransform::Ensure(gameObject()); }

void Canvas::OnEnable() {
  RectTransform::Ensure(gameObject());
  UISystem::Register(this);
}

void Canvas::OnDisable() { UISystem::Unregister(this); }

void Canvas::UpdateDrivenRect() {
  RectTransform* rt = rectTransform();
  // Nested and world-space canvases keep the rectangle they were given.
  if (!rt || !isRootCanvas()) return;
  if (renderMode_ == RenderMode::WorldSpace) return;
  float s = scaleFactor_;
  Camera* cam = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.get() : nullptr;
  Vector2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  Vector3 center(size.x * 0.5f, size.y * 0.5f, 0.0f);
  Quaternion rotation = Quat::Identity();
  float unit = 1.0f;  // world units per screen pixel
  if (cam) {
    Rect pr = cam->pixelRect();
    size = Vector2(pr.width, pr.height);
    float d = planeDistance_;
    if (cam->orthographic()) {
      // The orthographic size is half the view's height: a size of 5 over 1000 pixels gives 0.01
      // units per pixel.
      unit = size.y > 0.0f ? 2.0f * cam->orthographicSize() / size.y : 0.0f;
    } else {
      // The view is 2 * d * tan(fov / 2) high at distance d. With d = 100 and 60 degrees that is
      // about 115.5 units, or 0.1155 per pixel over 1000 pixels.
      unit = size.y > 0.0f ? 2.0f * d * std::tan(glm::radians(cam->fieldOfView()) * 0.5f) / size.y : 0.0f;
    }
    Transform* ct = cam->transform();
    rotation = ct->rotation();
    // The centre of the viewport, `d` in front of the camera.
    Vector2 offset(pr.x + pr.width * 0.5f, pr.y + pr.height * 0.5f);
    center = cam->ScreenToWorldPoint(Vector3(offset, d));
  }
  if (rt->anchorMin() != Vector2(0.0f)) rt->set_anchorMin(Vector2(0.0f));
  if (rt->anchorMax() != Vector2(0.0f)) rt->set_anchorMax(Vector2(0.0f));
  if (rt->pivot() != Vector2(0.5f)) rt->set_pivot(Vector2(0.5f));
  // Size and scale cancel out: 1000 pixels at s = 2 become 500 canvas units scaled by 2 * unit,
  // which still cover 1000 pixels.
  Vector2 sizeDelta = size / s;
  if (rt->sizeDelta() != sizeDelta) rt->set_sizeDelta(sizeDelta);
  Vector3 scale(s * unit);
  if (rt->localScale() != scale) rt->set_localScale(scale);
  if (rt->rotation() != rotation) rt->set_rotation(rotation);
  if (rt->position() != center) rt->set_position(center);
}

bool Canvas::CheckDrawable() {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  Vector3 scale = rt ? rt->lossyScale() : Vector3(0.0f);
  bool ok = rt && r.width > 0.0f && r.height > 0.0f && std::isfinite(r.width) && std::isfinite(r.height) &&
            scale.x != 0.0f && scale.y != 0.0f && std::isfinite(scale.x) && std::isfinite(scale.y);
  if (ok) {
    // Cleared on success, so a canvas that loses its area again is logged again.
    reportedBadSize_ = false;
    return true;
  }
  if (!reportedBadSize_)
    Debug::LogError("Canvas '" + gameObject()->name() + "': the canvas has no area (" + std::to_string(r.width) +
                    " x " + std::to_string(r.height) + "); it is not drawn and not hit");
  reportedBadSize_ = true;
  return false;
}

}  // namespace engine
