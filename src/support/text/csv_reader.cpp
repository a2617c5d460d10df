/*
 * Cuts table text into lines, splits each line into fields, collapses doubled quotes and packs the
 * result into a CsvGrid. The full splitter walks a line with one position and, at a quote, tries
 * ScanQuoted before falling back to an empty or plain field; the fast one just drops quotes. Start
 * runs the full path on the component's asset and logs the grid.
 */
#include "support/text/csv_reader.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "support/text/text_util.h"

namespace Nivo::Bits {
namespace {

bool EndsField(char c) { return c == ';' || c == '\r' || c == '\n'; }

// Each pair of double quotes becomes one.
std::string CollapseQuotePairs(std::string text) {
  if (text.find("\"\"") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
  return out;
}

// Tries a quoted field at `pos` (a double quote). On success stores the text
// between the quotes and the position after the closing quote.
bool ScanQuoted(std::string_view line, std::size_t pos, std::string_view* field, std::size_t* next) {
  const std::size_t n = line.size();
  std::size_t i = pos + 1;
  // Counts ordinary characters and quote pairs alike; a closing quote is accepted only after at
  // least one.
  std::size_t items = 0;
  std::size_t lastPair = std::string_view::npos;  // a pair that is not the first item
  while (i < n) {
    if (line[i] != '"') {
      ++i;
    } else if (i + 1 < n && line[i + 1] == '"') {
      if (items >= 1) lastPair = i;
      i += 2;
    } else {
      break;
    }
    ++items;
  }
  std::size_t close;
  if (i < n && items >= 1) {
    close = i;  // a lone quote closes the field
  } else if (i >= n && lastPair != std::string_view::npos) {
    // For "a"" this gives the field a and resumes at the second quote of the pair.
    close = lastPair;  // no closing quote: the first quote of the last pair closes it
  } else {
    return false;
  }
  *field = line.substr(pos + 1, close - pos - 1);
  *next = close + 1;
  return true;
}

}  // namespace

std::vector<std::string> CSVReader::SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields;
  const std::size_t n = line.size();
  std::size_t pos = 0;
  while (pos < n) {
    const char c = line[pos];
    if (c == ';') {
      // In a;;b the first semicolon is consumed with a, so the second one stands for the empty
      // field between.
      fields.emplace_back();
      ++pos;
      continue;
    }
    if (c == '\r' || c == '\n') {
      // An empty field that consumes nothing; the scan moves on by one.
      fields.emplace_back();
      ++pos;
      continue;
    }
    if (c == '"') {
      std::string_view quoted;
      std::size_t next = 0;
      if (ScanQuoted(line, pos, &quoted, &next)) {
        fields.emplace_back(quoted);
        pos = next;
        if (pos < n && line[pos] == ';') ++pos;
        continue;
      }
      // Two quotes with nothing between them: an empty field.
      if (pos + 1 < n && line[pos + 1] == '"' && (pos + 2 == n || EndsField(line[pos + 2]))) {
        fields.emplace_back();
        pos += 2;
        if (pos < n && line[pos] == ';') ++pos;
        continue;
      }
    }
    // An opening quote that never closes lands here and stays in the text: "ab;c gives "ab and c.
    // The run takes at least one character, so the loop advances.
    std::size_t end = pos;
    while (end < n && !EndsField(line[end])) ++end;
    fields.emplace_back(line.substr(pos, end - pos));
    pos = end;
    if (pos < n && line[pos] == ';') ++pos;
  }
  return fields;
}

std::vector<std::string> CSVReader::SplitCsvLineFast(std::string_view line) {
  // Starts with one field, so an empty line gives one empty field here but none in SplitCsvLine.
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '"' || c == '\r') continue;
    if (c == ';')
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  return fields;
}

CsvGrid CSVReader::SplitCsvGrid(std::string_view csvText, bool fast) {
  csvText = Nivo::Txt::StripByteOrderMark(csvText);
  std::vector<std::vector<std::string>> lines;
  std::size_t widest = 0;
  std::size_t start = 0;
  for (;;) {
    // Lines are cut before quotes are looked at, so a quoted field can't span a line feed. Text
    // ending in a line feed adds one empty line.
    const std::size_t end = csvText.find('\n', start);
    const std::string_view line = csvText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    lines.push_back(fast ? SplitCsvLineFast(line) : SplitCsvLine(line));
    widest = std::max(widest, lines.back().size());
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // The spare column and row stay absent: 10 lines of at most 3 fields make a grid of 4 columns
  // and 11 rows.
  CsvGrid grid(static_cast<int>(widest + 1), static_cast<int>(lines.size() + 1));
  for (std::size_t r = 0; r < lines.size(); ++r) {
    // Collapsed only after the split, which needs the pairs to tell a quote in the text from a
    // closing one.
    for (auto& field : lines[r]) field = CollapseQuotePairs(std::move(field));
    grid.SetRow(static_cast<int>(r), std::move(lines[r]));
  }
  return grid;
}

std::string CSVReader::DebugText(const CsvGrid& grid) {
  std::string text;
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      // An absent cell and an empty one both print as a bare bar.
      if (const std::string* cell = grid.Get(column, row)) text += *cell;
      text += '|';
    }
    text += '\n';
  }
  return text;
}

void CSVReader::Start() {
  if (!csvFile) {
    engine::Debug::LogError("CSVReader on " + gameObject()->name() + ": no csvFile to split");
    return;
  }
  engine::Debug::Log(DebugText(SplitCsvGrid(csvFile->text(), false)));
}

}  // namespace Nivo::Bits
