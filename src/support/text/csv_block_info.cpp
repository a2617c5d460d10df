/*
 * Scans down one column for a name cell, measures how far its block reaches, and copies the cells
 * to the right of that column into a new grid. `startX` counts rows and `startY` counts columns.
 */
#include "support/text/csv_block_info.h"

namespace Nivo::Bits {

std::unique_ptr<CSVBlockInfo> CSVBlockInfo::Create(const CsvGrid& grid, int startX, int startY,
                                                   std::string_view searchEndString) {
  const int lastRow = grid.rows() - 1;
  int row = startX;
  for (;;) {
    if (row >= lastRow) return nullptr;
    const std::string* cell = grid.Get(startY, row);
    if (cell && !cell->empty()) break;
    ++row;
  }
  auto block = std::make_unique<CSVBlockInfo>();
  block->name = *grid.Get(startY, row);

  const int rowsLeft = grid.rows() - row;
  int height = rowsLeft;
  for (int i = 1; i < rowsLeft; ++i) {
    const std::string* cell = grid.Get(startY, row + i);
    const bool ends = searchEndString.empty() ? (!cell || !cell->empty()) : (cell && *cell == searchEndString);
    if (ends) {
      height = i;
      break;
    }
  }
  block->numRow = height;
  // SplitCsvGrid adds a spare column: a widest line of 4 fields gives 5 columns, so numCol is 3,
  // the fields after column 0.
  block->numCol = grid.columns() - 2 < 0 ? 0 : grid.columns() - 2;
  block->data = CsvGrid(block->numCol, block->numRow);
  // Only stored cells can be present, so the walk follows the text's size.
  for (int r = 0; r < block->numRow; ++r) {
    // Cells stored to the right of the name column; zero or negative for a short row, which then
    // copies nothing.
    const int stored = grid.StoredLength(row + r) - (startY + 1);
    for (int k = 0; k < block->numCol && k < stored; ++k)
      if (const std::string* cell = grid.Get(startY + 1 + k, row + r)) block->data.Set(k, r, *cell);
  }
  return block;
}

}  // namespace Nivo::Bits
