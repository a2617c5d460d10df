// Transform: position, rotation and scale of a GameObject, local to its
// parent, and the parent-child hierarchy with its sibling order.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/matrix.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"

namespace engine {

// Which axes a move or turn is given in: the world's, or the object's own.
enum class Space { World = 0, Self = 1 };

// World getters recompute through the ancestors at each call, so their cost grows with depth; keep
// the result in a local when a loop needs it often. Parent and child links are plain pointers that
// do not own anything.
class Transform : public Component {
  ENGINE_COMPONENT(Transform)

 public:
  Transform() = default;
  ~Transform() override;
  bool IsTransform() const override { return true; }

  Vector3 localPosition() const { return localPosition_; }
  void set_localPosition(const Vector3& p);
  // Unit length after any setter, so it may differ slightly from the value passed in.
  Quaternion localRotation() const { return localRotation_; }
  void set_localRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void set_localScale(const Vector3& s);
  Vector3 localEulerAngles() const;
  void set_localEulerAngles(const Vector3& e);

  Vector3 position() const;
  void set_position(const Vector3& p);
  Quaternion rotation() const;
  void set_rotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void set_eulerAngles(const Vector3& e);
  // Has no setter, because a world scale under rotated parents can't in general be expressed as a
  // local one.
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

  // World-space unit axes of the object, derived from rotation() and so unaffected by scale.
  Vector3 right() const;
  Vector3 up() const;
  Vector3 forward() const;
  void set_right(const Vector3& v);
  void set_up(const Vector3& v);
  void set_forward(const Vector3& v);

  // Built afresh from the parent chain at each call, with nothing cached.
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vec3::up);
  void LookAt(const Transform* target, const Vector3& worldUp = Vec3::up);

  Transform* parent() const { return parent_; }
  // Re-parents; with `worldPositionStays` the world pose is kept, otherwise
  // the local pose is. Refuses cycles with a logged error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  void set_parent(Transform* parent) { SetParent(parent, true); }
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  // Logs an error and returns null when the index is out of range.
  Transform* GetChild(int index) const;
  // A live reference to the list: re-parenting or reordering a child during a loop over it breaks
  // the iteration, so copy it first as DetachChildren does.
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Children become roots of their scene and keep their world pose.
  void DetachChildren();
  // True for the transform itself and for ancestors at any depth.
  bool IsChildOf(const Transform* other) const;
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;

  bool hasChanged() const { return hasChanged_; }
  // Nothing in Transform clears the flag, so code that polls it sets it back to false after
  // reading.
  void set_hasChanged(bool v) { hasChanged_ = v; }

 protected:
  // Protected, so outside code can't copy a transform by value.
  Transform(const Transform& other);
  // Called after the local pose changed (rect transforms keep their own data).
  virtual void OnPoseChanged() {}

 private:
  friend class GameObject;
  friend class World;
  // Must follow each write to the local pose; a setter that skips it leaves hasChanged_ and
  // OnPoseChanged behind.
  void Touch();
  void DetachFromParent();

  Vector3 localPosition_{0.0f, 0.0f, 0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f, 1.0f, 1.0f};
  // Null for a root. It has to agree with the parent's children_, so both change together in
  // SetParent and DetachFromParent.
  Transform* parent_ = nullptr;
  // The order here is the sibling order.
  std::vector<Transform*> children_;
  // Starts true, so the first poll sees a new transform as changed.
  bool hasChanged_ = true;
};

}  // namespace engine
