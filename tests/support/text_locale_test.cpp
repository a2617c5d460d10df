// Reading a table from its semicolon form: the language column, the English
// fallback, rows, keys and variants.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "support/text/text_locale.h"

namespace {

using Nivo::Txt::TextLocale;
using engine::LogLevel;

// The table as (key, variants) in table order.
std::vector<std::pair<std::string, std::vector<std::string>>> Contents(const TextLocale& locale) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  // A locale without a table gives an empty list, which compares equal to a table with no rows.
  if (!locale.textTable) return out;
  for (const auto& [key, info] : locale.textTable->entries()) out.emplace_back(key, info.textList);
  return out;
}

class TextLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The captured log is shared, so it is emptied first; otherwise a message from an earlier test
    // could satisfy a check here.
    engine::Log::ClearCaptured();
    engine::Log::StartCapture();
  }
  void TearDown() override { engine::Log::StopCapture(); }
  static bool Logged(LogLevel level, std::string_view text) { return engine::Log::CapturedContains(level, text); }
};

TEST_F(TextLocaleTest, HeaderChoice) {
  struct Case {
    const char* name;
    std::string header;
    std::string language;
    bool allowDefault;
    bool ok;
    std::string text;  // of key "k" (empty when none)
    bool warned;
  };
  // Each case is paired by index with an entry of rows below, so a new case needs its row at the
  // same place. In the second case the language stands in columns 1 and 3 of "k;C1;E;C2", and the
  // rightmost gives C2.
  const std::vector<Case> cases = {
      {"the language column, any case", "Key;English;chinesesimplified", "ChineseSimplified", true, true, "C1", false},
      {"the rightmost of two language columns", "Key;ChineseSimplified;English;ChineseSimplified", "chinesesimplified",
       true, true, "C2", false},
      {"only English: warning, English read", "Key;English", "chinesesimplified", true, true, "E", true},
      {"the rightmost of two English columns", "Key;English;English", "chinesesimplified", true, true, "E2", true},
      {"no default allowed: fails", "Key;English", "chinesesimplified", false, false, "", false},
  };
  // The row under each header.
  const std::vector<std::string> rows = {"k;E;C1", "k;C1;E;C2", "k;E", "k;E;E2", "k;E"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Cleared for each case, or the warning from one case would count for the next.
    engine::Log::ClearCaptured();
    TextLocale locale;
    EXPECT_EQ(locale.LoadLanguageData(c.header + "\n" + rows[i], c.language, c.allowDefault, "lockit/test"), c.ok)
        << c.name;
    // After a failed load there is no text and the pointer is null; that is mapped to an empty
    // string to match the case table.
    const std::string* text = locale.GetText("k");
    EXPECT_EQ(text ? *text : std::string(), c.text) << c.name;
    EXPECT_EQ(Logged(LogLevel::Warning, "DESIGN> Langage not found: chinesesimplified, using default"), c.warned)
        << c.name;
  }
}

TEST_F(TextLocaleTest, NeitherLanguageNorEnglishLeavesAnEmptyTable) {
  TextLocale locale;
  EXPECT_FALSE(locale.LoadLanguageData("Key;French\nk;bonjour", "chinesesimplified", true, "lockit/fr"));
  EXPECT_TRUE(engine::Log::CapturedExactly(LogLevel::Error, "DESIGN> Default language not found"));
  EXPECT_TRUE(Logged(LogLevel::Info, "Text table: lockit/fr"));
  EXPECT_EQ(locale.GetText("k"), nullptr);
  // With nothing loaded the result is nullopt, not an empty vector, so the two can be told apart.
  EXPECT_EQ(locale.GetAllTexts(), std::nullopt);
}

TEST_F(TextLocaleTest, EmptyTextFailsAndKeepsTheTable) {
  TextLocale locale;
  ASSERT_TRUE(locale.LoadLanguageData("Key;English\nk;kept", "english", true));
  EXPECT_FALSE(locale.LoadLanguageData("", "english", true));
  // A lone UTF-8 byte order mark counts as empty text. Both failures must happen before the old
  // table is replaced, since "kept" is still expected.
  EXPECT_FALSE(locale.LoadLanguageData("\xEF\xBB\xBF", "english", true));
  ASSERT_NE(locale.GetText("k"), nullptr);
  EXPECT_EQ(*locale.GetText("k"), "kept");
}

TEST_F(TextLocaleTest, RowsKeysAndVariants) {
  // Keys are trimmed and put in lower case, while texts keep their spaces. A row with no semicolon
  // gets one empty text, and a row with no key is dropped. The doubled backslash puts a literal \n
  // in the table, which is read as a line break.
  const std::string table =
      "Key;English\n"
      "Title;Hello\n"
      "  Spaced Key  ;  spaced text  \n"
      "short\n"
      ";no key\n"
      "two_lines;first\\nsecond\n"
      "greeting_v1;Hi\n"
      "greeting_v2;Hey\n"
      "a_v1_v2;folded once\n"
      "Upper_V3;upper\n"
      "version_v;not folded\n"
      "dup;one\n"
      "dup;two\n"
      "\"quoted;key\";\"say \"\"hi\"\"\"\n"
      "empty;\"\"\n"
      "crlf;windows line\r\n";
  TextLocale locale;
  ASSERT_TRUE(locale.LoadLanguageData(table, "english", true));
  // Only one trailing _v with digits is taken off: "a_v1_v2" becomes "a_v1", and "version_v" has
  // no digits and stays whole. Repeated keys collect their texts as variants under the first one's
  // place.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"title", {"Hello"}},
      {"spaced key", {"  spaced text  "}},
      {"short", {""}},
      {"two_lines", {"first\nsecond"}},
      {"greeting", {"Hi", "Hey"}},
      {"a_v1", {"folded once"}},
      {"upper", {"upper"}},
      {"version_v", {"not folded"}},
      {"dup", {"one", "two"}},
      {"quoted;key", {"say \"hi\""}},
      {"empty", {""}},
      {"crlf", {"windows line"}},
  };
  EXPECT_EQ(Contents(locale), expected);
  // The suffixed name is gone once it has been folded; only the base key can be looked up, in any
  // case.
  EXPECT_FALSE(locale.HasText("greeting_v1"));
  EXPECT_TRUE(locale.HasText("GREETING"));
}

TEST_F(TextLocaleTest, GetAllTextsListsEveryVariantInOrder) {
  TextLocale locale;
  ASSERT_TRUE(locale.LoadLanguageData("Key;English\nb;1\na_v1;2\na_v2;3\nc;4", "english", true));
  // The order is that of the file, not of the alphabet: b comes before a, and both variants of a
  // are listed in a's place.
  EXPECT_EQ(locale.GetAllTexts(), (std::vector<std::string>{"1", "2", "3", "4"}));
  ASSERT_NE(locale.GetAllText("A"), nullptr);
  EXPECT_EQ(*locale.GetAllText("A"), (std::vector<std::string>{"2", "3"}));
  // An unknown key gives null, not an empty list.
  EXPECT_EQ(locale.GetAllText("zzz"), nullptr);
}

}  // namespace
