/*
 * Stores a table as ragged rows, each with a parallel row of presence flags. Set and SetRow keep
 * the two the same length. Get checks the bounds, then the stored length, then the flag before it
 * hands out a pointer.
 */
#include "support/text/csv_grid.h"

namespace Nivo::Bits {

CsvGrid::CsvGrid(int columns, int rows) : columns_(columns < 0 ? 0 : columns), rows_(rows < 0 ? 0 : rows) {
  cells_.resize(static_cast<std::size_t>(rows_));
  present_.resize(static_cast<std::size_t>(rows_));
}

const std::string* CsvGrid::Get(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
  const auto& cells = cells_[static_cast<std::size_t>(row)];
  const auto c = static_cast<std::size_t>(column);
  if (c >= cells.size() || !present_[static_cast<std::size_t>(row)][c]) return nullptr;
  // Points into the row's storage, so a later Set or SetRow on that row can invalidate it.
  return &cells[c];
}

int CsvGrid::StoredLength(int row) const {
  if (row < 0 || row >= rows_) return 0;
  return static_cast<int>(cells_[static_cast<std::size_t>(row)].size());
}

void CsvGrid::Set(int column, int row, std::string text) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  auto& cells = cells_[static_cast<std::size_t>(row)];
  auto& present = present_[static_cast<std::size_t>(row)];
  const auto c = static_cast<std::size_t>(column);
  if (c >= cells.size()) {
    // Setting column 3 of an empty row stores four cells, with 0 to 2 flagged absent.
    cells.resize(c + 1);
    present.resize(c + 1, 0);
  }
  cells[c] = std::move(text);
  present[c] = 1;
}

void CsvGrid::SetRow(int row, std::vector<std::string> fields) {
  if (row < 0 || row >= rows_) return;
  // Trimmed before the flags are sized, so both rows end at the same length.
  if (fields.size() > static_cast<std::size_t>(columns_)) fields.resize(static_cast<std::size_t>(columns_));
  present_[static_cast<std::size_t>(row)].assign(fields.size(), 1);
  cells_[static_cast<std::size_t>(row)] = std::move(fields);
}

}  // namespace Nivo::Bits
