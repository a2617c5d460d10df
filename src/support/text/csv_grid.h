// CsvGrid: the cells of a split semicolon table, indexed [column, row] as the
// table reader walks them. A cell without a field is absent (Get gives null),
// and so is every cell outside the stored rows; the grid keeps only the
// fields that exist, so its memory follows the size of the text.
#pragma once

#include <string>
#include <vector>

namespace Nivo::Bits {

class CsvGrid {
 public:
  CsvGrid() = default;
  // A grid of the given size with every cell absent.
  CsvGrid(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The cell's text, or null when it is absent or outside the grid.
  const std::string* Get(int column, int row) const;
  // How many cells of the row are stored (every cell from there on is absent).
  int StoredLength(int row) const;
  // Sets a cell inside the grid (cells outside are ignored).
  void Set(int column, int row, std::string text);
  // Replaces the fields of one row (columns beyond the grid are dropped).
  void SetRow(int row, std::vector<std::string> fields);

 private:
  int columns_ = 0;
  int rows_ = 0;
  // Per row, its present cells from column 0; a shorter row has absent cells
  // after its end. `present_` marks the cells set one at a time.
  std::vector<std::vector<std::string>> cells_;
  std::vector<std::vector<unsigned char>> present_;
};

}  // namespace Nivo::Bits
