// CSVReader: the splitter of the semicolon-separated text tables. Its static
// operations cut a table's text into a grid of cells; the component form
// splits its text asset when it starts and logs the grid (a debugging aid).
//
// A line's fields, left to right: an empty field before a semicolon or a
// carriage return; a quoted field (the text between double quotes, which may
// hold semicolons, with "" standing for one quote); or a run of characters up
// to the next semicolon or carriage return. One semicolon after a field is
// consumed, so a trailing semicolon adds no field while a trailing carriage
// return adds one empty field. An empty quoted field ("") is an empty text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/data/text_asset.h"
#include "support/text/csv_grid.h"

namespace Nivo::Bits {

class CSVReader : public engine::Behaviour {
  ENGINE_COMPONENT(CSVReader)
  ENGINE_FIELDS(CSVReader, FIELD(csvFile))

 public:
  engine::Ref<engine::TextAsset> csvFile;

  void Start() override;

  // The grid of a table: (most fields on a line + 1) columns and (lines + 1)
  // rows; row r holds the fields of line r (lines end at line feeds), and in
  // every cell each pair of double quotes becomes one. A leading byte-order
  // mark is skipped. `fast` splits lines with SplitCsvLineFast instead.
  static CsvGrid SplitCsvGrid(std::string_view csvText, bool fast = false);
  // The fields of one line, as they stand in the line (quote pairs kept).
  static std::vector<std::string> SplitCsvLine(std::string_view line);
  // Every double quote and carriage return removed, then split at every
  // semicolon, trailing empty fields kept.
  static std::vector<std::string> SplitCsvLineFast(std::string_view line);
  // The grid as text: each cell followed by "|", each row ended by a newline.
  static std::string DebugText(const CsvGrid& grid);
};

}  // namespace Nivo::Bits
