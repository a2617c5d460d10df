// GridLayoutGroup: places its children in cells of one size, filling rows
// or columns from a start corner, as many per line as fit or as the
// constraint says.
#pragma once

#include "engine/core/math/vector.h"
#include "engine/ui/layout_group.h"

namespace engine {

// The setters only store their value and request nothing, so a change shows when the next layout
// pass reads the fields.
class GridLayoutGroup : public LayoutGroup {
 public:
  // The numbers carry meaning: SetCellsAlongAxis takes value % 2 as right and value / 2 as lower,
  // so LowerRight = 3 is both. Renumbering breaks the placement.
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  ENGINE_NESTED_ENUM(Corner, UpperLeft, UpperRight, LowerLeft, LowerRight)
  enum class Axis { Horizontal = 0, Vertical = 1 };
  ENGINE_NESTED_ENUM(Axis, Horizontal, Vertical)
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  ENGINE_NESTED_ENUM(Constraint, Flexible, FixedColumnCount, FixedRowCount)

  ENGINE_COMPONENT(GridLayoutGroup)
  ENGINE_FIELDS(GridLayoutGroup, FIELD_BASE(LayoutGroup), FIELD_AS("startCorner", startCorner_),
                FIELD_AS("startAxis", startAxis_), FIELD_AS("cellSize", cellSize_), FIELD_AS("spacing", spacing_),
                FIELD_AS("constraint", constraint_), FIELD_AS("constraintCount", constraintCount_))

 public:
  GridLayoutGroup() = default;
  GridLayoutGroup(const GridLayoutGroup& other) = default;

  Corner startCorner() const { return startCorner_; }
  void set_startCorner(Corner c) { startCorner_ = c; }
  Axis startAxis() const { return startAxis_; }
  void set_startAxis(Axis a) { startAxis_ = a; }
  Vector2 cellSize() const { return cellSize_; }
  void set_cellSize(const Vector2& s) { cellSize_ = s; }
  Vector2 spacing() const { return spacing_; }
  void set_spacing(const Vector2& s) { spacing_ = s; }
  Constraint constraint() const { return constraint_; }
  void set_constraint(Constraint c) { constraint_ = c; }
  // At least 1.
  int constraintCount() const { return constraintCount_; }
  // The passes apply the same floor with std::max, so a smaller value that reached the field
  // another way still counts as 1 there.
  void set_constraintCount(int n) { constraintCount_ = n < 1 ? 1 : n; }

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 private:
  // Axis 0 only gives the children their anchors and size; axis 1 sets position and size on both
  // axes, so it needs the final width as well as the height.
  void SetCellsAlongAxis(int axis);

  Corner startCorner_ = Corner::UpperLeft;
  Axis startAxis_ = Axis::Horizontal;
  Vector2 cellSize_{100.0f, 100.0f};
  Vector2 spacing_{0.0f, 0.0f};
  Constraint constraint_ = Constraint::Flexible;
  // Columns or rows depending on constraint_; it has no effect while that is Flexible.
  int constraintCount_ = 2;
};

}  // namespace engine
