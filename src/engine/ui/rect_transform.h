// RectTransform: the transform of a UI element. Besides the pose it holds a
// rectangle placed against the parent's rectangle: anchors (fractions of the
// parent's rectangle), a pivot (fraction of its own), the pivot's offset from
// the anchors (anchoredPosition) and the size beyond the anchors' span
// (sizeDelta). The anchored position and the local position are kept in step:
// moving the transform changes the anchored position, and resizing a parent
// keeps every child at its anchors.
#pragma once

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

namespace engine {

class RectTransform : public Transform {
  ENGINE_COMPONENT(RectTransform)
  ENGINE_FIELDS(RectTransform, FIELD_AS("anchorMin", anchorMin_), FIELD_AS("anchorMax", anchorMax_),
                FIELD_AS("anchoredPosition", anchoredPosition_), FIELD_AS("sizeDelta", sizeDelta_),
                FIELD_AS("pivot", pivot_))

 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  ENGINE_NESTED_ENUM(Axis, Horizontal, Vertical)
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
  ENGINE_NESTED_ENUM(Edge, Left, Right, Top, Bottom)

  RectTransform() = default;
  RectTransform(const RectTransform& other);

  // The rect transform of an object, installed in place of its plain
  // transform when it has none (the pose, parent and children are kept).
  static RectTransform* Ensure(GameObject* go);

  Vector2 anchorMin() const { return anchorMin_; }
  void set_anchorMin(const Vector2& v);
  Vector2 anchorMax() const { return anchorMax_; }
  void set_anchorMax(const Vector2& v);
  Vector2 pivot() const { return pivot_; }
  // Keeps the anchored position: the rectangle moves around the pivot.
  void set_pivot(const Vector2& v);
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void set_anchoredPosition(const Vector2& v);
  Vector3 anchoredPosition3D() const;
  void set_anchoredPosition3D(const Vector3& v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void set_sizeDelta(const Vector2& v);
  // The lower left and upper right corners' offsets from their anchors.
  Vector2 offsetMin() const;
  void set_offsetMin(const Vector2& v);
  Vector2 offsetMax() const;
  void set_offsetMax(const Vector2& v);

  // The rectangle in local space (the pivot is the origin).
  Rect rect() const;
  // Corners in local space and in world space: lower left, upper left,
  // upper right, lower right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  void GetWorldCorners(Vector3 (&corners)[4]) const;

  // Sets the size along one axis, keeping the anchors (sizeDelta changes).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one edge of the parent and places the rectangle `inset` from
  // it with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The parent's rect transform, or null (a canvas root, or a plain parent).
  RectTransform* parentRect() const;
  // The parent's rectangle (zero-sized at the parent's origin when the
  // parent is not a rect transform).
  Rect ParentRectangle() const;

  // Puts the local position where the anchors and anchored position say,
  // for this transform and every rect transform below it.
  void ForceUpdateRectTransforms();

  // Rises on every change of a rect transform's rectangle or placement;
  // cached layouts compare it.
  static unsigned long long changeStamp();

 protected:
  void OnPoseChanged() override;
  void InternalAwake() override;

 private:
  Vector2 AnchorReference() const;
  // Local position from the anchored position (the pose is written without
  // feeding back into the anchored position).
  void ApplyPlacement();
  // After this rectangle changed: children follow their anchors.
  void RectChanged();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0.0f, 0.0f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  Vector2 pivot_{0.5f, 0.5f};
  bool applying_ = false;
};

}  // namespace engine
