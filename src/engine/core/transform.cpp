/*
 * Stores a pose local to the parent and works out world values on demand by walking up the parent
 * chain, so moving a parent needs no update of its children. World setters convert back into the
 * parent's space, and pose setters end in Touch, which marks the change and tells subclasses.
 * SetParent keeps two structures in step: an object is listed either in its parent's children_ or,
 * as a root, in its scene's roots_. Sibling order is the order in whichever of those lists holds
 * it.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

// Copies the local pose but no links: the copy starts without parent or children, so two
// transforms do not claim the same child.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

void Transform::Touch() {
  hasChanged_ = true;
  OnPoseChanged();
}

void Transform::set_localPosition(const Vector3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::set_localRotation(const Quaternion& q) {
  // Kept at unit length, so that rounding from repeated products does not build up.
  localRotation_ = Quat::Normalize(q);
  Touch();
}
void Transform::set_localScale(const Vector3& s) {
  localScale_ = s;
  Touch();
}
Vector3 Transform::localEulerAngles() const { return Quat::EulerAngles(localRotation_); }
void Transform::set_localEulerAngles(const Vector3& e) { set_localRotation(Quat::Euler(e)); }

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  // The parent's matrix stands on the left, so a point goes through the local pose first and the
  // ancestors after it.
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Matrix4x4 Transform::worldToLocalMatrix() const { return Mat4::Inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}
void Transform::set_position(const Vector3& p) {
  // With an unrotated parent at x 10 and scale 2, world x 14 is stored as local x 2, and
  // position() gives 2 * 2 + 10 = 14 again.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}
Quaternion Transform::rotation() const {
  return parent_ ? Quat::Normalize(parent_->rotation() * localRotation_) : localRotation_;
}
void Transform::set_rotation(const Quaternion& q) {
  // Takes the parent's rotation off on the left, the reverse of the product in rotation().
  localRotation_ = parent_ ? Quat::Normalize(Quat::Inverse(parent_->rotation()) * q) : Quat::Normalize(q);
  Touch();
}
Vector3 Transform::eulerAngles() const { return Quat::EulerAngles(rotation()); }
void Transform::set_eulerAngles(const Vector3& e) { set_rotation(Quat::Euler(e)); }

// Multiplies scales axis by axis and ignores rotations, so under a rotated parent with uneven
// scale it is an approximation.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

// The two calls do not affect each other, since the position depends on the parent and not on this
// object's own rotation. Touch runs twice here, but once in the local version below.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  set_position(p);
  set_rotation(q);
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = Quat::Normalize(q);
  Touch();
}

Vector3 Transform::right() const { return rotation() * Vec3::right; }
Vector3 Transform::up() const { return rotation() * Vec3::up; }
Vector3 Transform::forward() const { return rotation() * Vec3::forward; }
void Transform::set_right(const Vector3& v) { set_rotation(Quat::FromToRotation(Vec3::right, v)); }
void Transform::set_up(const Vector3& v) { set_rotation(Quat::FromToRotation(Vec3::up, v)); }
void Transform::set_forward(const Vector3& v) { set_rotation(Quat::LookRotation(v, Vec3::up)); }

// Scales, rotates, then moves, and hands the result to the parent for its own pose.
Vector3 Transform::TransformPoint(const Vector3& p) const {
  Vector3 v = localRotation_ * (localScale_ * p) + localPosition_;
  return parent_ ? parent_->TransformPoint(v) : v;
}
// Undoes the poses from the root down, each in reverse order: move, rotation, scale.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vector3 v = Quat::Inverse(localRotation_) * (local - localPosition_);
  // An axis with scale 0 has no inverse; it gives 0, which keeps infinities and NaN out of the
  // stored pose.
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}
// Directions use rotation alone and keep their length, while TransformVector applies scale too;
// both ignore position.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quat::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  Vector3 r = localRotation_ * (localScale_ * v);
  return parent_ ? parent_->TransformVector(r) : r;
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  Vector3 local = parent_ ? parent_->InverseTransformVector(v) : v;
  Vector3 r = Quat::Inverse(localRotation_) * local;
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
  if (relativeTo == Space::World)
    set_position(position() + translation);
  else
    set_position(position() + TransformDirection(translation));
}

// A turn multiplied on the right happens about the object's own axes, one on the left about the
// world's.
void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  Quaternion q = Quat::Euler(eulers);
  if (relativeTo == Space::Self)
    set_localRotation(localRotation_ * q);
  else
    set_rotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
  if (relativeTo == Space::Self)
    set_rotation(rotation() * Quat::AngleAxis(angle, axis));
  else
    set_rotation(Quat::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quat::AngleAxis(angle, axis);
  // Turns the offset from the point: 180 degrees about the y axis through the origin takes (1, 0,
  // 0) to (-1, 0, 0). The object's own rotation then turns by the same amount.
  set_position(point + q * (position() - point));
  set_rotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (Vec3::SqrMagnitude(dir) < 1e-12f) return;
  set_rotation(Quat::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError("Transform child out of bounds: " + std::to_string(index) + " of " + name());
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

// Counts the transform itself as its own child, which lets SetParent refuse a self-parent with the
// same test as a cycle. A null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Removes the link on both sides and keeps the order of the other siblings. The scene's root list
// is left to the caller.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

// The checks come before any change, so a refused call leaves the hierarchy untouched.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  GameObject* go = gameObject();
  if (!go || go->destroyed()) return;
  if (parent && parent->IsChildOf(this)) {
    Debug::LogError("Can't parent " + go->name() + " under its own child " + parent->gameObject()->name());
    return;
  }
  if (parent && parent->gameObject()->destroyed()) return;
  if (go->destroyingNow() || (parent && parent->gameObject()->destroyingNow()) ||
      (parent_ && parent_->gameObject()->destroyingNow())) {
    Debug::LogError("Can't move " + go->name() + ": it or its parent is being destroyed");
    return;
  }
  if (go->isTemplate() != (parent && parent->gameObject()->isTemplate()) && parent) {
    // A scene object can't sit under a template and the other way round.
    Debug::LogError("Can't parent " + go->name() + " across a template boundary");
    return;
  }
  // The world pose must be read before the links change, since it depends on the old parents.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  World& w = World::Get();
  // A former root leaves the scene's root list here; a former child leaves its parent's list in
  // the next call.
  if (!parent_) w.RemoveRoot(go);
  DetachFromParent();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
    // A move under a parent in another scene takes the whole subtree along.
    if (go->scene() != parent->gameObject()->scene()) go->SetSceneRecursive(parent->gameObject()->scene());
  } else if (go->scene()) {
    w.AddRoot(go->scene(), go);
  }
  if (worldPositionStays) {
    // The local pose is solved again under the new parent: a world scale of 6 below a parent scale
    // of 2 is stored as 3.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? Quat::Normalize(Quat::Inverse(parent_->rotation()) * worldRot) : worldRot;
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
  }
  Touch();
  // Comes last, so whatever the change of active state sets off finds the new links and pose in
  // place.
  go->RefreshActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

// For a root this is the place in its scene's root list; without a scene it is 0.
int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
  }
  GameObject* go = gameObject();
  if (!go || !go->scene()) return 0;
  auto& roots = go->scene()->roots_;
  return static_cast<int>(std::find(roots.begin(), roots.end(), go) - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
  GameObject* go = gameObject();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, when the list is one shorter. Moving A in [A, B, C] to 1 gives
    // [B, A, C], and 3 becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    return;
  }
  if (!go || !go->scene()) return;
  World::Get().RemoveRoot(go);
  World::Get().AddRoot(go->scene(), go, index);
}

void Transform::SetAsLastSibling() {
  // The count taken before the removal is one past the last place, which SetSiblingIndex turns
  // into the end of the list.
  SetSiblingIndex(parent_ ? parent_->childCount() : (gameObject()->scene() ? gameObject()->scene()->rootCount() : 0));
}

void Transform::DetachChildren() {
  // Works on a copy, because each SetParent call erases an entry from children_.
  std::vector<Transform*> kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

Transform* Transform::Find(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view head = slash == std::string_view::npos ? path : path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject()->name() != head) continue;
    if (slash == std::string_view::npos) return c;
    // A failed branch does not end the search: for "Arm/Hand", a first Arm without a Hand is
    // passed over and the next Arm is tried.
    if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

}  // namespace engine
