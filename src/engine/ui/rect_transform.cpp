/*
 * Derives a UI element's rectangle and local position from its anchors, pivot, anchored position
 * and size delta, and works the anchored position back out when the pose is moved directly. A
 * setter stores its field, then ApplyPlacement moves this transform and RectChanged carries a new
 * size down to the children. Rectangles are not cached: rect() asks the parent's rect(), and so on
 * up the chain. The applying_ flag tells the two directions apart, and one global stamp records
 * changes.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

// Shared by all rect transforms, so a change to one of them makes a stored stamp out of date
// everywhere.
unsigned long long gChangeStamp = 1;

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Keeps NaN and infinity out of the fields; they would spread to the children, and a stored NaN
// would never compare equal in the setters' early returns.
bool Accept(const Vector2& v, const RectTransform* rt, const char* what) {
  if (Finite(v)) return true;
  Debug::LogError(std::string("RectTransform '") + (rt->gameObject() ? rt->gameObject()->name() : "") + "': " + what +
                  " is not a finite number; ignored");
  return false;
}

}  // namespace

RectTransform::RectTransform(const RectTransform& other)
    : Transform(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      anchoredPosition_(other.anchoredPosition_),
      sizeDelta_(other.sizeDelta_),
      pivot_(other.pivot_) {}

unsigned long long RectTransform::changeStamp() { return gChangeStamp; }

RectTransform* RectTransform::Ensure(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) return rt;
  auto* rt = static_cast<RectTransform*>(go->ReplaceTransform(std::make_unique<RectTransform>()));
  // Keep the object where it was: the anchored position follows the pose.
  Vector3 p = rt->localPosition();
  // With default anchors under a 200x100 parent whose pivot is (0, 0), the reference is (100, 50),
  // so a pose at (30, 20) gives an anchored position of (-70, -30).
  rt->anchoredPosition_ = Vector2(p.x, p.y) - rt->AnchorReference();
  ++gChangeStamp;
  return rt;
}

RectTransform* RectTransform::parentRect() const { return dynamic_cast<RectTransform*>(parent()); }

Rect RectTransform::ParentRectangle() const {
  if (RectTransform* p = parentRect()) return p->rect();
  return Rect();
}

// The anchors' span of the parent plus sizeDelta: a parent 200 wide, anchors 0.25 to 0.75 and a
// delta of 20 give 100 + 20 = 120, which a pivot of 0.5 lays out from -60 to 60.
Rect RectTransform::rect() const {
  Vector2 parentSize = ParentRectangle().size();
  Vector2 size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
  return Rect(-pivot_ * size, size);
}

// The point in the parent's space from which anchoredPosition_ is measured; with split anchors the
// pivot picks the point between them.
Vector2 RectTransform::AnchorReference() const {
  Rect pr = ParentRectangle();
  Vector2 anchorAtPivot = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return pr.position() + pr.size() * anchorAtPivot;
}

void RectTransform::ApplyPlacement() {
  Vector2 xy = AnchorReference() + anchoredPosition_;
  Vector3 p = localPosition();
  if (p.x == xy.x && p.y == xy.y) return;
  // While this is set, OnPoseChanged raises the stamp but leaves anchoredPosition_ alone, so
  // rounding cannot creep into it.
  applying_ = true;
  set_localPosition(Vector3(xy.x, xy.y, p.z));
  applying_ = false;
}

void RectTransform::OnPoseChanged() {
  ++gChangeStamp;
  if (applying_) return;
  // A template being read from a file keeps the anchored position of its
  // fields; it is applied when a copy wakes.
  if (gameObject() && gameObject()->isTemplate()) return;
  Vector3 p = localPosition();
  anchoredPosition_ = Vector2(p.x, p.y) - AnchorReference();
}

void RectTransform::InternalAwake() {
  ForceUpdateRectTransforms();
}

// Places each child before descending into it. A child that is not a rect transform ends the walk
// on its branch, as rect transforms below it have no parent rectangle to follow.
void RectTransform::RectChanged() {
  ++gChangeStamp;
  for (Transform* child : children()) {
    auto* rt = dynamic_cast<RectTransform*>(child);
    if (!rt) continue;
    rt->ApplyPlacement();
    rt->RectChanged();
  }
}

void RectTransform::ForceUpdateRectTransforms() {
  ApplyPlacement();
  RectChanged();
}

void RectTransform::set_anchorMin(const Vector2& v) {
  if (!Accept(v, this, "anchorMin") || v == anchorMin_) return;
  anchorMin_ = v;
  ApplyPlacement();
  RectChanged();
}

void RectTransform::set_anchorMax(const Vector2& v) {
  if (!Accept(v, this, "anchorMax") || v == anchorMax_) return;
  anchorMax_ = v;
  ApplyPlacement();
  RectChanged();
}

void RectTransform::set_pivot(const Vector2& v) {
  if (!Accept(v, this, "pivot") || v == pivot_) return;
  pivot_ = v;
  ApplyPlacement();
  RectChanged();
}

void RectTransform::set_anchoredPosition(const Vector2& v) {
  if (!Accept(v, this, "anchoredPosition")) return;
  anchoredPosition_ = v;
  ++gChangeStamp;
  // No RectChanged here: the rectangle keeps its size, and the children's local positions are
  // relative to this transform.
  ApplyPlacement();
}

Vector3 RectTransform::anchoredPosition3D() const {
  return Vector3(anchoredPosition_.x, anchoredPosition_.y, localPosition().z);
}

void RectTransform::set_anchoredPosition3D(const Vector3& v) {
  if (!Accept(Vector2(v.x, v.y), this, "anchoredPosition3D") || !std::isfinite(v.z)) return;
  anchoredPosition_ = Vector2(v.x, v.y);
  // Written out instead of calling ApplyPlacement, which would keep the old z.
  Vector2 xy = AnchorReference() + anchoredPosition_;
  applying_ = true;
  set_localPosition(Vector3(xy.x, xy.y, v.z));
  applying_ = false;
}

void RectTransform::set_sizeDelta(const Vector2& v) {
  if (!Accept(v, this, "sizeDelta") || v == sizeDelta_) return;
  sizeDelta_ = v;
  // The anchor reference does not depend on the size; the pivot stays put.
  RectChanged();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vector2(1.0f) - pivot_); }

// Moves the lower left corner and leaves the upper right one. On one axis with position 10, delta
// 100 and pivot 0.5 the offsets are -40 and 60; setting -20 gives delta 80 and position 20, so the
// upper offset is still 60.
void RectTransform::set_offsetMin(const Vector2& v) {
  if (!Accept(v, this, "offsetMin")) return;
  Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (Vector2(1.0f) - pivot_);
  ApplyPlacement();
  RectChanged();
}

void RectTransform::set_offsetMax(const Vector2& v) {
  if (!Accept(v, this, "offsetMax")) return;
  Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += offset * pivot_;
  ApplyPlacement();
  RectChanged();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f),
          Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> c = GetLocalCorners();
  Matrix4x4 m = localToWorldMatrix();
  for (Vector3& v : c) v = Vector3(m * Vector4(v, 1.0f));
  return c;
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  std::array<Vector3, 4> c = GetWorldCorners();
  for (int i = 0; i < 4; ++i) corners[i] = c[static_cast<std::size_t>(i)];
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  if (!std::isfinite(size)) {
    Debug::LogError("RectTransform '" + (gameObject() ? gameObject()->name() : std::string()) +
                    "': SetSizeWithCurrentAnchors was given a size that is not a finite number; ignored");
    return;
  }
  int i = static_cast<int>(axis);
  Vector2 d = sizeDelta_;
  // Solves the formula in rect() for sizeDelta: a size of 120 over an anchor span of 100 needs a
  // delta of 20.
  d[i] = size - ParentRectangle().size()[i] * (anchorMax_[i] - anchorMin_[i]);
  set_sizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  if (!std::isfinite(inset) || !std::isfinite(size)) {
    Debug::LogError("RectTransform '" + (gameObject() ? gameObject()->name() : std::string()) +
                    "': SetInsetAndSizeFromParentEdge was given a value that is not a finite number; ignored");
    return;
  }
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  float anchorValue = end ? 1.0f : 0.0f;
  anchorMin_[axis] = anchorValue;
  anchorMax_[axis] = anchorValue;
  sizeDelta_[axis] = size;
  float p = anchoredPosition_[axis];
  // From an end edge the offsets run negative: inset 10, size 50 and pivot 0.5 give -10 - 25 =
  // -35, which puts the far side 10 inside the parent's edge. The other axis is untouched.
  p = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
  anchoredPosition_[axis] = p;
  ApplyPlacement();
  RectChanged();
}

}  // namespace engine
