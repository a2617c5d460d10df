/*
 * Lays children out as a grid of equal cells, in separate passes for measuring and setting each
 * axis. The horizontal measuring pass starts with the base class call, and the later passes read
 * rectChildren_ as they find it. Measuring the height can depend on the rectangle's current width,
 * so the horizontal passes have to come first. Cells get their positions on both axes in the
 * vertical set pass.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Rounds up, so 7 children at 3 per line need (7 + 2) / 3 = 3 lines. A per of zero or less returns
// count instead of dividing by zero.
int CeilDiv(int count, int per) { return per <= 0 ? count : (count + per - 1) / per; }

}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int count = static_cast<int>(rectChildren_.size());
  int n = std::max(1, constraintCount_);
  int minColumns = 0, preferredColumns = 0;
  if (constraint_ == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = n;
  } else if (constraint_ == Constraint::FixedRowCount) {
    minColumns = preferredColumns = CeilDiv(count, n);
  } else {
    minColumns = 1;
    // Aims at a roughly square block: 10 children give ceil(3.16) = 4 columns.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  }
  float h = static_cast<float>(padding_.horizontal());
  // Each column brings its gap, and the one gap too many comes off at the end: 3 columns of 100
  // with gap 10 and padding 20 ask for 20 + 330 - 10 = 340.
  SetLayoutInputForAxis(h + (cellSize_.x + spacing_.x) * static_cast<float>(minColumns) - spacing_.x,
                        h + (cellSize_.x + spacing_.x) * static_cast<float>(preferredColumns) - spacing_.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int count = static_cast<int>(rectChildren_.size());
  int n = std::max(1, constraintCount_);
  int minRows = 0;
  if (constraint_ == Constraint::FixedColumnCount) {
    minRows = CeilDiv(count, n);
  } else if (constraint_ == Constraint::FixedRowCount) {
    minRows = n;
  } else {
    float width = rectTransform()->rect().width;
    int cellCountX = 1;
    // Adding one gap to the width makes up for the last column having none: width 320, cell 100
    // and gap 10 give 330 / 110 = 3 columns. The 0.001 keeps rounding from flooring an exact fit
    // to 2.
    if (cellSize_.x + spacing_.x > 0.0f)
      cellCountX = std::max(1, static_cast<int>(std::floor((width - static_cast<float>(padding_.horizontal()) +
                                                            spacing_.x + 0.001f) /
                                                           (cellSize_.x + spacing_.x))));
    minRows = CeilDiv(count, cellCountX);
  }
  float minSpace = static_cast<float>(padding_.vertical()) + (cellSize_.y + spacing_.y) * static_cast<float>(minRows) -
                   spacing_.y;
  SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const int count = static_cast<int>(rectChildren_.size());
  if (axis == 0) {
    // Sizes only; the vertical pass places the cells.
    for (RectTransform* child : rectChildren_) {
      // With both anchors on one point, sizeDelta is the child's whole size, whatever the parent
      // measures.
      child->set_anchorMin(Vector2(0.0f, 1.0f));
      child->set_anchorMax(Vector2(0.0f, 1.0f));
      child->set_sizeDelta(cellSize_);
    }
    return;
  }
  // Also guards the std::clamp calls below, whose upper bound must not be less than 1.
  if (count == 0) return;
  Rect r = rectTransform()->rect();
  int n = std::max(1, constraintCount_);
  int cellCountX = 1, cellCountY = 1;
  auto fit = [](float space, float pad, float cell, float gap) {
    if (cell + gap <= 0.0f) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((space - pad + gap + 0.001f) / (cell + gap))));
  };
  if (constraint_ == Constraint::FixedColumnCount) {
    cellCountX = n;
    if (count > cellCountX) cellCountY = CeilDiv(count, cellCountX);
  } else if (constraint_ == Constraint::FixedRowCount) {
    cellCountY = n;
    if (count > cellCountY) cellCountX = CeilDiv(count, cellCountY);
  } else {
    cellCountX = fit(r.width, static_cast<float>(padding_.horizontal()), cellSize_.x, spacing_.x);
    cellCountY = fit(r.height, static_cast<float>(padding_.vertical()), cellSize_.y, spacing_.y);
  }
  int cornerX = static_cast<int>(startCorner_) % 2;
  int cornerY = static_cast<int>(startCorner_) / 2;
  int cellsPerMainAxis, actualX, actualY;
  if (startAxis_ == Axis::Horizontal) {
    cellsPerMainAxis = cellCountX;
    // Cut to what the children can use, so 2 children in a 5-column grid are aligned as a block 2
    // wide.
    actualX = std::clamp(cellCountX, 1, count);
    actualY = std::clamp(cellCountY, 1, CeilDiv(count, cellsPerMainAxis));
  } else {
    cellsPerMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, count);
    actualX = std::clamp(cellCountX, 1, CeilDiv(count, cellsPerMainAxis));
  }
  Vector2 required(static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x,
                   static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y);
  Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
  for (int i = 0; i < count; ++i) {
    int px, py;
    if (startAxis_ == Axis::Horizontal) {
      px = i % cellsPerMainAxis;
      py = i / cellsPerMainAxis;
    } else {
      px = i / cellsPerMainAxis;
      py = i % cellsPerMainAxis;
    }
    // Mirrors inside the used block: with 3 columns, column 0 becomes 2, so filling starts at the
    // right edge.
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;
    RectTransform* child = rectChildren_[static_cast<std::size_t>(i)];
    SetChildAlongAxis(child, 0, start.x + (cellSize_.x + spacing_.x) * static_cast<float>(px), cellSize_.x);
    SetChildAlongAxis(child, 1, start.y + (cellSize_.y + spacing_.y) * static_cast<float>(py), cellSize_.y);
  }
}

}  // namespace engine
