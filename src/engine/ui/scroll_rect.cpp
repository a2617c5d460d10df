/*
 * Moves a content rectangle behind a view rectangle in answer to drags, the wheel and code.
 * Handlers and LateUpdate first measure both boxes in the view's local space with UpdateBounds,
 * then ask CalculateOffset how far a move would pull the content off an edge, and write the result
 * through SetContentAnchoredPosition. Dragging sets the position directly, while LateUpdate
 * estimates velocity during the drag and afterwards runs the glide and the elastic return.
 * LateUpdate also reports changes to listeners by comparing with the state it saved last time.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

// Velocity, drag state and the saved previous state are left out, so a copy does not take over a
// scroll in progress.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Behaviour(other),
      content_(other.content_),
      viewport_(other.viewport_),
      horizontal_(other.horizontal_),
      vertical_(other.vertical_),
      movementType_(other.movementType_),
      elasticity_(other.elasticity_),
      inertia_(other.inertia_),
      decelerationRate_(other.decelerationRate_),
      scrollSensitivity_(other.scrollSensitivity_),
      onValueChanged_(other.onValueChanged_) {}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport_.get()) return v;
  return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

ScrollRect::Box ScrollRect::ViewBounds() const {
  Box b;
  if (RectTransform* v = viewRect()) {
    Rect r = v->rect();
    b.min = r.min();
    b.max = r.max();
  }
  return b;
}

ScrollRect::Box ScrollRect::ContentBounds() const {
  Box b;
  RectTransform* c = content_.get();
  RectTransform* v = viewRect();
  if (!c || !v) return b;
  // Goes through world space, so the content's scale and rotation count; the box is the
  // axis-aligned one around its four corners.
  Matrix4x4 toView = v->worldToLocalMatrix() * c->localToWorldMatrix();
  bool first = true;
  for (const Vector3& corner : c->GetLocalCorners()) {
    Vector3 p = Vector3(toView * Vector4(corner, 1.0f));
    Vector2 q(p.x, p.y);
    // The first corner seeds the box; otherwise its initial value would be merged in.
    if (first) {
      b.min = b.max = q;
      first = false;
    } else {
      b.min = glm::min(b.min, q);
      b.max = glm::max(b.max, q);
    }
  }
  return b;
}

void ScrollRect::UpdateBounds() {
  viewBounds_ = ViewBounds();
  contentBounds_ = ContentBounds();
  RectTransform* c = content_.get();
  if (!c) return;
  // Content smaller than the view sits as its pivot says.
  Vector2 size = contentBounds_.size(), pos = contentBounds_.center(), pivot = c->pivot();
  Vector2 excess = viewBounds_.size() - size;
  for (int axis = 0; axis < 2; ++axis)
    if (excess[axis] > 0.0f) {
      // Grows the box to the view's size so that small content has no gap to correct. In a view
      // from -50 to 50, content from -50 to 10 with pivot 0 has centre -20 and excess 40; the
      // centre moves to 0 and the box becomes -50 to 50.
      pos[axis] -= excess[axis] * (pivot[axis] - 0.5f);
      size[axis] = viewBounds_.size()[axis];
    }
  contentBounds_.min = pos - size * 0.5f;
  contentBounds_.max = pos + size * 0.5f;
}

// Returns the correction that closes a gap after the content moves by delta. With the view at -50
// to 50 and the content at -40 to 160, the lower gap gives -10. UpdateBounds makes the content box
// at least as large as the view, so the two sides of an axis cannot both have a gap. It relies on
// bounds measured at the current position.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
  Vector2 offset(0.0f);
  if (movementType_ == MovementType::Unrestricted) return offset;
  Vector2 min = contentBounds_.min, max = contentBounds_.max;
  if (horizontal_) {
    min.x += delta.x;
    max.x += delta.x;
    float maxOffset = viewBounds_.max.x - max.x, minOffset = viewBounds_.min.x - min.x;
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical_) {
    min.y += delta.y;
    max.y += delta.y;
    float maxOffset = viewBounds_.max.y - max.y, minOffset = viewBounds_.min.y - min.y;
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  float sign = overStretching < 0.0f ? -1.0f : 1.0f;
  // Resistance grows with distance and the result stays below the view size: 100 past the edge of
  // a view 100 wide gives (1 - 1/1.55) * 100, about 35.5.
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content_.get();
  if (!c) return;
  Vector2 current = c->anchoredPosition();
  // A locked axis keeps its current value, whatever the caller worked out.
  if (!horizontal_) position.x = current.x;
  if (!vertical_) position.y = current.y;
  if (position != current) {
    c->set_anchoredPosition(position);
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  // Pressing on gliding content stops it, even when no drag follows.
  velocity_ = Vector2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left || !isActiveAndEnabled() || !content_) return;
  UpdateBounds();
  Canvas* canvas = GetComponentInParent<Canvas>();
  Camera* cam = canvas ? canvas->eventCamera() : nullptr;
  pointerStartLocalCursor_ = Vector2(0.0f);
  RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, cam,
                                                           pointerStartLocalCursor_);
  contentStartPosition_ = content_->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!dragging_ || eventData.button != InputButton::Left || !isActiveAndEnabled() || !content_) return;
  Canvas* canvas = GetComponentInParent<Canvas>();
  Camera* cam = canvas ? canvas->eventCamera() : nullptr;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, cam, local)) return;
  UpdateBounds();
  Vector2 pointerDelta = local - pointerStartLocalCursor_;
  // Measured from the start of the drag and not from the last event, so corrections do not add up
  // and the content stays under the pointer.
  Vector2 position = contentStartPosition_ + pointerDelta;
  // The bounds belong to the current position, so the move is given relative to it.
  Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
  position += offset;
  if (movementType_ == MovementType::Elastic) {
    // Adding offset put the content at the edge; this lets it go past by the damped amount. An
    // offset of -100 in a view 100 wide ends about 35.5 beyond the edge.
    if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
    if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  // Velocity is kept, so LateUpdate can carry on the movement.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  if (!isActiveAndEnabled() || !content_) return;
  UpdateBounds();
  Vector2 delta = eventData.scrollDelta;
  // Scrolling away from the player moves the content down the list.
  delta.y *= -1.0f;
  if (vertical_ && !horizontal_) {
    // With one scrolling axis the stronger wheel direction drives it: (3, -1) scrolls a vertical
    // list by 3.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (horizontal_ && !vertical_) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity_;
  // Elastic content may overshoot here; LateUpdate pulls it back.
  if (movementType_ == MovementType::Clamped) position += CalculateOffset(position - content_->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::OnEnable() {
  // The first LateUpdate after enabling then saves the state without notifying listeners or
  // deriving a velocity from an old position.
  hasPrev_ = false;
  RectTransform::Ensure(gameObject());
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = Vector2(0.0f);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content_.get();
  if (!c) return;
  UpdateBounds();
  float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset(Vector2(0.0f));
  if (!dragging_ && (offset != Vector2(0.0f) || velocity_ != Vector2(0.0f)) && dt > 0.0f) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType_ == MovementType::Elastic && offset[axis] != 0.0f) {
        float speed = velocity_[axis];
        // Keeps the smoothing time above zero when elasticity_ is zero or negative.
        float smoothTime = elasticity_ > 0.0f ? elasticity_ : 0.0001f;
        position[axis] = Mathf::SmoothDamp(c->anchoredPosition()[axis], c->anchoredPosition()[axis] + offset[axis],
                                           speed, smoothTime, std::numeric_limits<float>::infinity(), dt);
        if (std::fabs(speed) < 1.0f) speed = 0.0f;
        velocity_[axis] = speed;
      } else if (inertia_) {
        // The rate is the share of speed left after one second, whatever the frame rate: 0.25 over
        // half a second leaves half, so 1000 drops to 500.
        velocity_[axis] *= std::pow(std::clamp(decelerationRate_, 0.0f, 1.0f), dt);
        // Decay alone would only approach zero; below 1 unit per second the content comes to rest.
        if (std::fabs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0.0f;
      }
    }
    if (movementType_ == MovementType::Clamped) {
      Vector2 o = CalculateOffset(position - c->anchoredPosition());
      position += o;
    }
    SetContentAnchoredPosition(position);
  }
  // Must run before prevPosition_ is replaced below. The blend evens out jerky pointer input: a
  // step of 0.02 s takes 20% of the new velocity, and one of 0.1 s or more takes all of it.
  if (dragging_ && inertia_ && dt > 0.0f && hasPrev_) {
    Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    velocity_ = velocity_ + (newVelocity - velocity_) * std::min(1.0f, dt * 10.0f);
  }
  if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
      c->anchoredPosition() != prevPosition_) {
    bool notify = hasPrev_;
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = c->anchoredPosition();
    hasPrev_ = true;
    // Called after the state is saved, so a move made by a listener shows up as a change in the
    // next LateUpdate.
    if (notify) onValueChanged_.Invoke(normalizedPosition());
  }
}

float ScrollRect::horizontalNormalizedPosition() const {
  // Refreshes the cached bounds from a const getter, so the answer does not wait for the next
  // LateUpdate.
  const_cast<ScrollRect*>(this)->UpdateBounds();
  Box view = viewBounds_, content = contentBounds_;
  if (content.size().x <= view.size().x || std::fabs(content.size().x - view.size().x) < 1e-4f)
    return view.min.x > content.min.x ? 1.0f : 0.0f;
  // The share of the hidden length lying below the view's lower side: view -50 to 50 and content
  // -100 to 200 give 50 / 200 = 0.25. Content that fits is handled above, which avoids dividing by
  // zero.
  return (view.min.x - content.min.x) / (content.size().x - view.size().x);
}

float ScrollRect::verticalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  Box view = viewBounds_, content = contentBounds_;
  if (content.size().y <= view.size().y || std::fabs(content.size().y - view.size().y) < 1e-4f)
    return view.min.y > content.min.y ? 1.0f : 0.0f;
  return (view.min.y - content.min.y) / (content.size().y - view.size().y);
}

Vector2 ScrollRect::normalizedPosition() const {
  return Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition());
}

void ScrollRect::set_normalizedPosition(const Vector2& v) {
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content_.get();
  if (!c || !std::isfinite(value)) return;
  // Comes before measuring, so that the bounds are taken after the canvases have updated.
  Canvas::ForceUpdateCanvases();
  UpdateBounds();
  float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  // The inverse of the getters: 0.25 of 200 hidden puts the content's lower side at -50 - 50 =
  // -100. The value is not clamped, so one outside 0 to 1 goes past the edge.
  float contentMin = viewBounds_.min[axis] - value * hidden;
  float newPos = c->localPosition()[axis] + contentMin - contentBounds_.min[axis];
  Vector3 local = c->localPosition();
  if (std::fabs(local[axis] - newPos) > 0.01f) {
    local[axis] = newPos;
    c->set_localPosition(local);
    // Stops a glide on this axis from carrying the content away from the requested place.
    velocity_[axis] = 0.0f;
    UpdateBounds();
  }
}

}  // namespace engine
