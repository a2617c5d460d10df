/*
 * Fills one table from a text resource and answers key lookups from it. LoadLanguage tries the
 * binary form if asked, then passes the text form to LoadLanguageData, which splits it with
 * CSVReader, picks the language column and appends each row's text to its key's entry. The table's
 * index maps a key to a position in `entries_`, so the two must change together. Pointers returned
 * by lookups aim into the table and hold only until it is refilled.
 */
#include "support/text/text_locale.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/text_asset.h"
#include "support/text/csv_reader.h"
#include "support/text/lockit_files.h"
#include "support/text/text_util.h"

namespace Nivo::Txt {

// --- TextInfo ---

const std::string& TextLocale::TextInfo::GetText() {
  const int count = static_cast<int>(textList.size());
  // front() relies on at least one variant, which LoadLanguageData pushes as soon as it adds a
  // key.
  if (count <= 1) return textList.front();
  int index = engine::Random::Range(0, count);
  // Redraws until the pick changes, so two variants alternate after the first pick. The loop can
  // end because count is at least 2 here.
  if (prevId >= 0)
    while (index == prevId) index = engine::Random::Range(0, count);
  prevId = index;
  return textList[static_cast<std::size_t>(index)];
}

// --- TextTable ---

TextLocale::TextTable::TextTable(std::size_t capacity) { index_.reserve(capacity); }

TextLocale::TextInfo* TextLocale::TextTable::Find(std::string_view key) {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const TextLocale::TextInfo* TextLocale::TextTable::Find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

TextLocale::TextInfo& TextLocale::TextTable::GetOrAdd(std::string_view key) {
  auto it = index_.find(key);
  if (it != index_.end()) return entries_[it->second].second;
  // Taken before the append, the size is the new entry's position. Positions stay valid when
  // `entries_` reallocates; references such as the one returned here don't.
  index_.emplace(std::string(key), entries_.size());
  entries_.emplace_back(std::string(key), TextInfo{});
  return entries_.back().second;
}

void TextLocale::TextTable::clear() {
  entries_.clear();
  index_.clear();
}

// --- loading ---

std::string TextLocale::SourceName(std::string_view source) const {
  if (!source.empty()) return std::string(source);
  if (!localePath.empty()) return localePath;
  return localeName.empty() ? std::string("text table") : localeName;
}

bool TextLocale::LoadLanguage(std::string_view filename, engine::SystemLanguage language, std::string_view name,
                              bool forceBinaryLoading) {
  // Stored before anything is read, so even a failed load sets what ReloadLanguage will try.
  localeName = std::string(name);
  localePath = std::string(filename);
  const std::string languageName = LowerInvariant(engine::SystemLanguageName(language));
  if (forceBinaryLoading) {
    // For lockit/global and a language named French this is lockit/global_french_bin.
    const std::string binPath = localePath + "_" + languageName + "_bin";
    if (std::optional<std::string> bytes = LoadLockitResource(binPath)) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
      if (LoadLanguageDataBin(std::span<const std::uint8_t>(data, bytes->size()), languageName, binPath)) return true;
      engine::Debug::LogWarning("DESIGN> Reading the text form of " + localePath + " instead");
    }
  }
  std::optional<std::string> text = LoadLockitResource(localePath);
  if (!text) {
    engine::Debug::LogError("DESIGN> Couldn't load text table: " + localePath);
    return false;
  }
  return LoadLanguageData(std::string_view(*text), languageName, true, localePath);
}

bool TextLocale::ReloadLanguage(engine::SystemLanguage language, bool forceBinaryLoading) {
  // Copies, because LoadLanguage takes views and overwrites both members.
  const std::string path = localePath;
  const std::string name = localeName;
  return LoadLanguage(path, language, name, forceBinaryLoading);
}

bool TextLocale::LoadLanguageData(const engine::TextAsset* textAsset, std::string_view language,
                                  bool useDefaultLanguageIfNotFound) {
  if (!textAsset) return false;
  return LoadLanguageData(textAsset->text(), language, useDefaultLanguageIfNotFound, textAsset->name());
}

bool TextLocale::LoadLanguageData(std::string_view text, std::string_view language, bool useDefaultLanguageIfNotFound,
                                  std::string_view source) {
  text = StripByteOrderMark(text);
  // Checked before the clear below, so a text that is only a byte-order mark also leaves the old
  // table intact.
  if (text.empty()) return false;
  const std::string wanted = LowerInvariant(language);
  if (textTable)
    textTable->clear();
  else
    textTable.emplace(2048);

  const Bits::CsvGrid grid = Bits::CSVReader::SplitCsvGrid(text, false);
  int languageColumn = -1;
  int englishColumn = -1;
  std::string header;
  for (int column = 0; column < grid.columns(); ++column) {
    const std::string* cell = grid.Get(column, 0);
    if (!cell) continue;
    LowerInvariantInto(*cell, header);
    // When English itself is wanted, it lands in languageColumn and needs no fallback. If a header
    // repeats, the last such column wins.
    if (header == wanted)
      languageColumn = column;
    else if (header == "english")
      englishColumn = column;
  }
  if (languageColumn < 0) {
    if (!useDefaultLanguageIfNotFound) return false;
    engine::Debug::LogWarning("DESIGN> Langage not found: " + wanted + ", using default");
    engine::Debug::Log("Text table: " + SourceName(source));
    if (englishColumn < 0) {
      engine::Debug::LogError("DESIGN> Default language not found");
      return false;
    }
    languageColumn = englishColumn;
  }

  std::string key;
  for (int row = 1; row < grid.rows(); ++row) {
    const std::string* keyCell = grid.Get(0, row);
    if (!keyCell || keyCell->empty()) continue;
    const std::string* textCell = grid.Get(languageColumn, row);
    LowerInvariantInto(TrimWhiteSpace(*keyCell), key);
    // Rows with the same folded key add up: two rows for one key give two variants in file order.
    // A missing text cell adds an empty variant, so a stored list is never empty.
    textTable->GetOrAdd(FoldVariantKey(key)).textList.push_back(textCell ? UnescapeNewlines(*textCell) : std::string());
  }
  return true;
}

// --- lookups ---

TextLocale::TextInfo* TextLocale::FindLowered(std::string_view loweredKey) {
  return textTable ? textTable->Find(loweredKey) : nullptr;
}

const std::string* TextLocale::GetText(std::string_view key) {
  // The key is only lower-cased here, not trimmed or folded as in loading. The pick may update
  // `prevId`, so this lookup isn't const.
  TextInfo* info = FindLowered(LowerInvariant(key));
  return info ? &info->GetText() : nullptr;
}

const std::vector<std::string>* TextLocale::GetAllText(std::string_view key) const {
  if (!textTable) return nullptr;
  const TextInfo* info = textTable->Find(LowerInvariant(key));
  return info ? &info->textList : nullptr;
}

bool TextLocale::HasText(std::string_view key) const {
  return textTable && textTable->Find(LowerInvariant(key)) != nullptr;
}

std::optional<std::vector<std::string>> TextLocale::GetAllTexts() const {
  if (!textTable || textTable->empty()) return std::nullopt;
  std::vector<std::string> all;
  // Room for 1.2 texts a key, such as 12 for 10 keys; more variants just make the vector grow.
  all.reserve(static_cast<std::size_t>(std::ceil(1.2 * static_cast<double>(textTable->size()))));
  for (const auto& [key, info] : textTable->entries())
    for (const std::string& text : info.textList) all.push_back(text);
  return all;
}

}  // namespace Nivo::Txt
