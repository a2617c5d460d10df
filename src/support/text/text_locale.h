// TextLocale: one loaded text table in one language, a map from key to the
// key's variants that keeps the keys in the order they first appear. It reads
// the semicolon form (a header row of language names, keys in column 0) or
// the pre-parsed binary form (docs/text-tables.md), and writes the latter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/application.h"

namespace engine {
class TextAsset;
}

namespace Nivo::Txt {

class TextLocale {
 public:
  // One key: its variants in file order (never empty once stored) and the
  // variant picked last (-1 before the first random pick).
  class TextInfo {
   public:
    std::vector<std::string> textList;
    int prevId = -1;

    // The only variant; or, with two or more, one drawn from the shared
    // generator that differs from the previous pick.
    const std::string& GetText();
  };

  // Keys in first-appearance order with a hash index.
  class TextTable {
   public:
    explicit TextTable(std::size_t capacity = 2048);
    TextInfo* Find(std::string_view key);
    const TextInfo* Find(std::string_view key) const;
    // The key's entry, appended when the key is new.
    TextInfo& GetOrAdd(std::string_view key);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<std::string, TextInfo>>& entries() const { return entries_; }
    void clear();

   private:
    struct Hash {
      using is_transparent = void;
      std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::pair<std::string, TextInfo>> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
  };

  // Absent until the first successful start of a read.
  std::optional<TextTable> textTable;
  std::string localeName;
  std::string localePath;

  // Loads the resource `filename` ("lockit/global") in `language`. With
  // `forceBinaryLoading` the pre-parsed resource filename + "_" + the
  // lower-cased language name + "_bin" is tried first; when it is missing or
  // unreadable the semicolon form is read. A missing resource logs an error
  // and leaves the table as it was.
  bool LoadLanguage(std::string_view filename, engine::SystemLanguage language, std::string_view localeName,
                    bool forceBinaryLoading);
  // LoadLanguage with the stored path and name.
  bool ReloadLanguage(engine::SystemLanguage language, bool forceBinaryLoading);

  // Reads the semicolon form. `language` is a column header (any case);
  // `source` names the table in messages. An empty text fails and leaves the
  // table as it was; a missing language column falls back to English when
  // allowed (with a warning), else fails.
  bool LoadLanguageData(const engine::TextAsset* textAsset, std::string_view language,
                        bool useDefaultLanguageIfNotFound);
  bool LoadLanguageData(std::string_view text, std::string_view language, bool useDefaultLanguageIfNotFound,
                        std::string_view source = {});
  // Reads the pre-parsed form. Any fault (truncation, a bad header, version
  // or checksum, lengths that overrun, bad UTF-8) logs one error and leaves
  // the table exactly as it was. `language` is not used.
  bool LoadLanguageDataBin(const engine::TextAsset* textAsset, std::string_view language);
  bool LoadLanguageDataBin(std::span<const std::uint8_t> bytes, std::string_view language,
                           std::string_view source = {});
  // Writes the pre-parsed form of the table to `targetFilename` (replacing
  // it); `language` is not used. False, with a logged error, when it can't.
  bool BinarizeFile(const std::string& targetFilename, engine::SystemLanguage language) const;
  // The pre-parsed form as bytes.
  std::vector<std::uint8_t> ToBinary() const;

  // A variant of the key (lower-cased first) by the pick rule, or null.
  const std::string* GetText(std::string_view key);
  // The key's variants, or null when the table or the key is missing.
  const std::vector<std::string>* GetAllText(std::string_view key) const;
  bool HasText(std::string_view key) const;
  // Every variant of every key in table order; none when the table is
  // missing or empty.
  std::optional<std::vector<std::string>> GetAllTexts() const;

  // The entry of an already lower-cased key, or null.
  TextInfo* FindLowered(std::string_view loweredKey);

 private:
  std::string SourceName(std::string_view source) const;
};

}  // namespace Nivo::Txt
