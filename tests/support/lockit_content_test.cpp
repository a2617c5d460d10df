// The shipped text tables: they load cleanly, hold the keys the game looks
// up in both languages with the same placeholders, their profanity patterns
// compile, and their pre-parsed forms match the semicolon forms.
//
// After editing a table, write its pre-parsed forms again with
//   support_tests --gtest_also_run_disabled_tests --gtest_filter='*RegeneratePreParsedTables'
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "support/text/text_locale.h"
#include "support/text/text_manager.h"
#include "testing/test_world.h"

namespace {

using engine::LogLevel;
using engine::SystemLanguage;
using Nivo::Txt::TextLocale;
using Nivo::Txt::TextManager;

// Works on the real tables in the source tree, by two routes. LoadText parses a semicolon table
// straight into a TextLocale, which is then checked for content, compared across languages or
// compared with the pre-parsed bytes. One test instead starts a TextManager on a temporary folder
// that links to the same tables. kTables drives the load check, the comparison and the rewriting
// of the pre-parsed files, so a table is covered by them only once it is listed there.
const std::filesystem::path kLockit = std::filesystem::path(CRAFT_SOURCE_DIR) / "content" / "lockit";

struct Table {
  // Serves both as the stem of the file name and as the table name handed to the loader.
  const char* name;
  SystemLanguage language;
};
// The tables the text manager loads and the language each is read in.
const std::vector<Table> kTables = {
    {"profanity", SystemLanguage::English},
    {"global", SystemLanguage::ChineseSimplified},
    {"achievements", SystemLanguage::ChineseSimplified},
    {"credits", SystemLanguage::ChineseSimplified},
};

// Keys that the game's code looks up in "global" by default.
const std::vector<std::string> kGameKeys = {
    "levelformatting", "vipbonusformatting", "sculptzone", "bye", "vipspeech", "unlockondayformatting",
    "unlockonlevelformatting", "skillevelformatting", "perfect", "freepainting", "selectdoughcongrats",
    "levelcompleteformatting", "levelfailedformatting", "rewardformatting", "adnotavailable", "notenoughcoin",
    "notenoughrewardedvideo", "offlineearningsbackformatting", "offlineearningsbackformattingmins",
};

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes exactly as stored, which the pre-parsed forms need. A file that
  // cannot be opened gives an empty string, so the failure surfaces in the load that follows.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string LanguageName(SystemLanguage language) {
  std::string name = engine::SystemLanguageName(language);
  // std::tolower is undefined for negative values, and char may be signed, hence the cast to
  // unsigned char first.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::filesystem::path PreParsedPath(const Table& t) {
  return kLockit / (std::string(t.name) + "_" + LanguageName(t.language) + "_bin.bytes");
}

TextLocale LoadText(const Table& t) {
  TextLocale locale;
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns a locale. After a failed load the caller still receives the locale and carries on.
  EXPECT_TRUE(locale.LoadLanguageData(ReadFile(kLockit / (std::string(t.name) + ".csv")), LanguageName(t.language),
                                      true, t.name));
  return locale;
}

// Returns a set, so a translation may reorder or repeat its placeholders: "{1} of {0}" and "{0}:
// {1}" count as equal. A format is part of the match, so {0} and {0:0.0} differ.
std::set<std::string> Placeholders(const std::string& text) {
  static const std::regex placeholder("\\{[0-9]+(:[^}]*)?\\}");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

class LockitContentTest : public testing_support::TestWorld {};

TEST_F(LockitContentTest, TablesLoadWithoutComplaint) {
  for (const Table& t : kTables) {
    TextLocale locale = LoadText(t);
    EXPECT_TRUE(locale.textTable && !locale.textTable->empty()) << t.name;
  }
  // The counts cover the logs of all the tables loaded above, and the captured text is printed so
  // that the offending table can be found.
  EXPECT_EQ(Count(LogLevel::Warning), 0) << CapturedText();
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(LockitContentTest, GameKeysExistInBothLanguagesWithTheSamePlaceholders) {
  TextLocale chinese = LoadText({"global", SystemLanguage::ChineseSimplified});
  TextLocale english = LoadText({"global", SystemLanguage::English});
  for (const std::string& key : kGameKeys) EXPECT_TRUE(chinese.HasText(key)) << key;
  for (const auto& [key, info] : chinese.textTable->entries()) {
    const std::vector<std::string>* en = english.GetAllText(key);
    // ASSERT rather than EXPECT, because the pointer is dereferenced on the next line; the equal
    // sizes checked there make the index i valid for both lists.
    ASSERT_NE(en, nullptr) << key;
    ASSERT_EQ(en->size(), info.textList.size()) << key;
    for (std::size_t i = 0; i < en->size(); ++i) {
      const std::string& zh = info.textList[i];
      EXPECT_FALSE(zh.empty()) << key;
      if (zh.front() == '<') continue;  // a reference to another key
      EXPECT_EQ(Placeholders(zh), Placeholders((*en)[i])) << key;
    }
  }
}

TEST_F(LockitContentTest, TheManagerLoadsTheShippedTables) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("craft_lockit_content_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Resources");
  // A link instead of a copy lets the manager find the shipped files under the path it builds
  // below the streaming assets folder.
  std::filesystem::create_directory_symlink(kLockit, folder / "Resources" / "lockit");
  engine::Application::set_streamingAssetsPath(folder.string());
  // Both ways of loading must give the same answers, so one set of checks runs on the text form
  // and then on the pre-parsed form.
  for (bool binary : {false, true}) {
    engine::GameObject* go = engine::GameObject::Create("TextManager");
    go->SetActive(false);
    auto* manager = go->AddComponent<TextManager>();
    manager->forceBinaryLoading = binary;
    go->SetActive(true);
    EXPECT_EQ(TextManager::T("levelformatting"), "第 {0} 关");
    EXPECT_EQ(TextManager::T("notenoughrewardedvideo"), "暂时没有可播放的视频");
    EXPECT_EQ(TextManager::T("title", "credits"), "制作人员");
    EXPECT_TRUE(manager->isProfanity("You IDIOT"));
    EXPECT_TRUE(manager->isProfanity("你是笨蛋"));
    EXPECT_FALSE(manager->isProfanity("A lovely cake"));
    EXPECT_TRUE(Logged(LogLevel::Info, "DESIGN> Loaded 7 profanities"));
    // The manager is removed at once so that the second pass is answered by its own manager and
    // not by this one.
    engine::Object::DestroyImmediate(go);
  }
  EXPECT_EQ(Count(LogLevel::Warning), 0) << CapturedText();
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  engine::Application::ResetForTests();
  // remove_all deletes the link itself and does not follow it, so the tables in the source tree
  // stay.
  std::filesystem::remove_all(folder);
}

TEST_F(LockitContentTest, PreParsedFormsMatchTheText) {
  for (const Table& t : kTables) {
    const std::string bytes = ReadFile(PreParsedPath(t));
    TextLocale binary;
    // The span only refers to the string's memory, so bytes has to live until the load is done.
    ASSERT_TRUE(binary.LoadLanguageDataBin(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "", t.name))
        << PreParsedPath(t) << " is missing or unreadable: write it again (see the top of this file)";
    // Both sides are written out again and compared as bytes, which catches a difference in any
    // stored field without a field-by-field comparison.
    EXPECT_EQ(binary.ToBinary(), LoadText(t).ToBinary())
        << PreParsedPath(t) << " is out of date: write it again (see the top of this file)";
  }
}

TEST_F(LockitContentTest, DISABLED_RegeneratePreParsedTables) {
  // This overwrites files in the source tree, so the DISABLED_ prefix keeps it out of ordinary
  // runs.
  for (const Table& t : kTables) ASSERT_TRUE(LoadText(t).BinarizeFile(PreParsedPath(t).string(), t.language));
}

}  // namespace
