// CSVBlockInfo: a named block cut out of a split table: the first present,
// non-empty cell below a starting point names the block, and the cells that
// follow it, up to an end marker, are its data.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "support/text/csv_grid.h"

namespace Nivo::Bits {

class CSVBlockInfo {
 public:
  std::string name;
  int numRow = 0;
  int numCol = 0;
  // Indexed [column, row] like the grid it was cut from.
  CsvGrid data;

  // Reads the cells grid(startY, startX + r): from r = 0 down, absent or
  // empty cells are skipped; reaching the grid's last row gives null. That
  // cell names the block. numRow is the smallest i >= 1 at which the cell i
  // rows lower ends the block (with an empty `searchEndString`: any cell that
  // is not the empty string, an absent one included; otherwise a cell equal
  // to it), or the number of rows left. numCol is the grid's last column
  // index - 1, and data[k, r] = grid[startY + 1 + k, nameRow + r]. Cells
  // outside the grid read as absent.
  static std::unique_ptr<CSVBlockInfo> Create(const CsvGrid& data, int startX, int startY,
                                              std::string_view searchEndString);
};

}  // namespace Nivo::Bits
