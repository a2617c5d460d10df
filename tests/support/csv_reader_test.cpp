// The semicolon splitter: fields of one line, the grid and its absent cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text/csv_block_info.h"
#include "support/text/csv_reader.h"

namespace {

using Nivo::Bits::CSVReader;
using Nivo::Bits::CsvGrid;

// The fields of a one-line grid, as the table reader sees them (quote pairs collapsed).
std::vector<std::string> GridFields(const std::string& line) {
  const CsvGrid grid = CSVReader::SplitCsvGrid(line);
  std::vector<std::string> fields;
  for (int c = 0; c < grid.columns(); ++c)
    if (const std::string* cell = grid.Get(c, 0)) fields.push_back(*cell);
  return fields;
}

struct LineCase {
  const char* name;
  std::string line;
  std::vector<std::string> fields;
};

TEST(CsvSplitter, FieldsOfALine) {
  const std::vector<LineCase> cases = {
      {"plain, empty, quoted with semicolon, plain", "a;;\"x;y\";b", {"a", "", "x;y", "b"}},
      {"trailing semicolon adds nothing", "a;", {"a"}},
      {"trailing carriage return adds an empty field", "a\r", {"a", ""}},
      {"carriage return inside a line", "a\rb", {"a", "", "b"}},
      {"leading semicolon", ";a", {"", "a"}},
      {"lone semicolon", ";", {""}},
      {"empty line", "", {}},
      {"quote pair inside quotes", "\"a\"\"b\"", {"a\"b"}},
      {"text after a closing quote is its own field", "\"ab\"cd;e", {"ab", "cd", "e"}},
      {"unterminated quote is plain text", "\"ab;c", {"\"ab", "c"}},
      {"empty quoted field", "\"\"", {""}},
      {"empty quoted field before more", "\"\";b", {"", "b"}},
      {"empty quoted field before a carriage return", "\"\"\r", {"", ""}},
      {"two quotes then text stay plain", "\"\"x", {"\"x"}},
      {"unclosed after a pair closes at the pair", "\"ab\"\"", {"ab", "\""}},
      {"quoted field then carriage return", "\"a;b\"\r", {"a;b", ""}},
      {"spaces are kept", " a ; b ", {" a ", " b "}},
      {"Chinese text", "问候;你好", {"问候", "你好"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(GridFields(c.line), c.fields) << c.name;
}

TEST(CsvSplitter, LineKeepsQuotePairsUntilTheGrid) {
  EXPECT_EQ(CSVReader::SplitCsvLine("\"a\"\"b\";c"), (std::vector<std::string>{"a\"\"b", "c"}));
}

TEST(CsvSplitter, FastModeDropsQuotesAndKeepsTrailingFields) {
  EXPECT_EQ(CSVReader::SplitCsvLineFast("\"a;b\";c;\r"), (std::vector<std::string>{"a", "b", "c", ""}));
  EXPECT_EQ(CSVReader::SplitCsvLineFast(""), (std::vector<std::string>{""}));
  const CsvGrid grid = CSVReader::SplitCsvGrid("x;\"y\"\n", true);
  ASSERT_NE(grid.Get(1, 0), nullptr);
  EXPECT_EQ(*grid.Get(1, 0), "y");
}

TEST(CsvSplitter, GridSizeAndAbsentCells) {
  // Lines: "k;English", "x;1;2", "" (after the last line feed).
  const CsvGrid grid = CSVReader::SplitCsvGrid("k;English\nx;1;2\n");
  EXPECT_EQ(grid.columns(), 4);  // most fields (3) + 1
  EXPECT_EQ(grid.rows(), 4);     // lines (3) + 1
  ASSERT_NE(grid.Get(2, 1), nullptr);
  EXPECT_EQ(*grid.Get(2, 1), "2");
  EXPECT_EQ(grid.Get(2, 0), nullptr);  // a short line
  EXPECT_EQ(grid.Get(3, 1), nullptr);  // the last column
  EXPECT_EQ(grid.Get(0, 2), nullptr);  // the empty line has no field
  for (int c = 0; c < grid.columns(); ++c) EXPECT_EQ(grid.Get(c, 3), nullptr);  // the last row
  EXPECT_EQ(grid.Get(-1, 0), nullptr);
  EXPECT_EQ(grid.Get(0, 99), nullptr);
}

TEST(CsvSplitter, ByteOrderMarkIsSkipped) {
  const CsvGrid grid = CSVReader::SplitCsvGrid("\xEF\xBB\xBFKey;English");
  ASSERT_NE(grid.Get(0, 0), nullptr);
  EXPECT_EQ(*grid.Get(0, 0), "Key");
}

TEST(CsvSplitter, DebugTextMarksEveryCell) {
  EXPECT_EQ(CSVReader::DebugText(CSVReader::SplitCsvGrid("a;b")), "a|b||\n|||\n");
}

TEST(CsvBlockInfo, CutsANamedBlock) {
  // Column 0: "", "items", "", "", "end"; the block's data sits in the next columns.
  const CsvGrid grid = CSVReader::SplitCsvGrid(";\nitems;1;2\n;3;4\n;5;6\nend;7;8");
  auto block = Nivo::Bits::CSVBlockInfo::Create(grid, 0, 0, "end");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->name, "items");
  EXPECT_EQ(block->numRow, 3);
  EXPECT_EQ(block->numCol, grid.columns() - 2);
  ASSERT_NE(block->data.Get(0, 0), nullptr);
  EXPECT_EQ(*block->data.Get(0, 0), "1");
  EXPECT_EQ(*block->data.Get(1, 2), "6");

  // With no end marker the block ends at the first non-empty cell below its name.
  auto untilNext = Nivo::Bits::CSVBlockInfo::Create(grid, 0, 0, "");
  ASSERT_NE(untilNext, nullptr);
  EXPECT_EQ(untilNext->numRow, 3);

  // Nothing but empty cells down to the last row: no block.
  EXPECT_EQ(Nivo::Bits::CSVBlockInfo::Create(CSVReader::SplitCsvGrid(";\n;\n"), 0, 0, ""), nullptr);
}

}  // namespace
