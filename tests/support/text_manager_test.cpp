// The text manager: the lookup rules, references and their guard, variant
// picks, loading from the resources folder and the profanity list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "support/text/text_locale.h"
#include "support/text/text_manager.h"
#include "testing/test_world.h"

namespace {

using engine::LogLevel;
using Nivo::Txt::TextLocale;
using Nivo::Txt::TextManager;

// The tests load the ChineseSimplified column, so the x in the English column is filler that would
// show up if the wrong column were read. The rows d1 to d10 form a chain: starting at d1 takes
// nine references to reach the end, starting at d2 takes eight, which puts the depth limit between
// the two.
const char* kGlobal =
    "Key;English;ChineseSimplified\n"
    "hello;Hello;你好\n"
    "pad;x;  padded  \n"
    "ref;x;<other>\n"
    "spaced_ref;x;  <other>  \n"
    "other;x;Other text\n"
    "literal_ref;x;<#lit>\n"
    "color;x;<color=red>red</color>\n"
    "bold;x;<b>w</b>\n"
    "loop_a;x;<loop_b>\n"
    "loop_b;x;<loop_a>\n"
    "self;x;<self>\n"
    "missing_ref;x;<nowhere>\n"
    "d1;x;<d2>\n"
    "d2;x;<d3>\n"
    "d3;x;<d4>\n"
    "d4;x;<d5>\n"
    "d5;x;<d6>\n"
    "d6;x;<d7>\n"
    "d7;x;<d8>\n"
    "d8;x;<d9>\n"
    "d9;x;<d10>\n"
    "d10;x;end\n"
    "greeting_v1;x;A\n"
    "greeting_v2;x;B\n"
    "trio_v1;x;1\n"
    "trio_v2;x;2\n"
    "trio_v3;x;3\n";

class TextManagerTest : public testing_support::TestWorld {
 protected:
  // The base class must run first because it builds the new world. The text manager keeps static
  // state that outlives a world, so it is reset for each test as well.
  void SetUp() override {
    TestWorld::SetUp();
    TextManager::ResetForTests();
  }

  // A registered manager that loads nothing by itself.
  TextManager* MakeManager(std::vector<std::string> locales = {}) {
    engine::GameObject* go = engine::GameObject::Create("TextManager");
    // The object is switched off before the component is added, so that Locales is filled in by
    // the time activation starts the loading. With the object active, the manager would start up
    // before its list of tables was set.
    go->SetActive(false);
    auto* manager = go->AddComponent<TextManager>();
    manager->Locales = std::move(locales);
    go->SetActive(true);
    return manager;
  }
  // Puts a parsed table straight into the manager, with no file involved. Lookups lower-case the
  // table name, so pass the name in lower case. A failed assertion leaves just this helper, and
  // the test goes on without the table.
  void AddTable(TextManager* manager, const std::string& name, const std::string& csv) {
    TextLocale locale;
    ASSERT_TRUE(locale.LoadLanguageData(csv, "chinesesimplified", true, "lockit/" + name));
    manager->localeTable[name] = std::move(locale);
  }
};

TEST_F(TextManagerTest, LookupRules) {
  TextManager* m = MakeManager();
  AddTable(m, "global", kGlobal);
  struct Case {
    const char* name;
    const char* table;
    const char* input;
    const char* result;
  };
  // Two rows need tracing. For bold, the reference runs from the first < to the last >, so the key
  // is b>w</b and the fallback reads <global/b>w</b>. For d1, eight references lead to d9, and the
  // ninth is refused, so the fallback names d10, the key that was not followed.
  const std::vector<Case> cases = {
      {"blank", "global", "   \t ", ""},
      {"ideographic spaces are blank", "global", "\xE3\x80\x80", ""},
      {"markup passes", "global", "  <b>x  ", "<b>x"},
      {"literal", "global", " #a\\nb ", "a\nb"},
      {"digits pass", "global", "123", "123"},
      {"signs pass", "global", "+-%", "+-%"},
      {"Chinese passes", "global", "你好", "你好"},
      {"found, any case", "global", "HELLO", "你好"},
      {"table name trimmed and lower-cased", " Global ", "hello", "你好"},
      {"found text untrimmed", "global", "pad", "  padded  "},
      {"missing key", "global", "Missing_Key", "<global/missing_key>"},
      {"reference", "global", "ref", "Other text"},
      {"reference with blanks around", "global", "spaced_ref", "Other text"},
      {"reference to a literal", "global", "literal_ref", "lit"},
      {"colour tag kept", "global", "color", "<color=red>red</color>"},
      {"other tag is a reference", "global", "bold", "<global/b>w</b>"},
      {"reference to a missing key shows the inner key", "global", "missing_ref", "<global/nowhere>"},
      {"chain of eight references", "global", "d2", "end"},
      {"chain of nine references stops", "global", "d1", "<global/d10>"},
      {"loop stops", "global", "loop_a", "<global/loop_a>"},
      {"self reference stops", "global", "self", "<global/self>"},
      {"table not loaded", "Tbl", "Key", "<tbl/key>"},
  };
  // GetText returns an optional. With its flags left at their defaults a miss gives the fallback
  // text, so each result can be dereferenced.
  for (const Case& c : cases) EXPECT_EQ(*m->GetText(c.table, c.input), c.result) << c.name;
  // This comes from the last case: the message carries the lower-cased key and not the table name.
  // The match is exact, whereas Logged accepts a part of a message.
  EXPECT_TRUE(engine::Log::CapturedExactly(LogLevel::Error, "DESIGN> Couldn't find text with key: key"));
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Text reference loop in table global: loop_a -> loop_b -> loop_a"));
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Text reference loop in table global: self -> self"));
  // Just the start of the chain is checked, which is enough because Logged looks for a contained
  // text.
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Text reference chain too deep in table global: d1 -> d2"));
}

TEST_F(TextManagerTest, NullOnErrorAndNoRecursion) {
  TextManager* m = MakeManager();
  AddTable(m, "global", kGlobal);
  // The third argument turns a miss into nullopt, both for a missing key and for a table that is
  // not loaded.
  EXPECT_EQ(m->GetText("global", "missing", true), std::nullopt);
  EXPECT_EQ(m->GetText("nope", "missing", true), std::nullopt);
  // The fourth argument returns the stored text as it is, with the reference left unresolved.
  EXPECT_EQ(*m->GetText("global", "ref", false, true), "<other>");
  // Inside a reference a miss shows the fallback, whatever the caller asked.
  EXPECT_EQ(*m->GetText("global", "missing_ref", true), "<global/nowhere>");
  // The static form goes through the registered manager and uses the global table when none is
  // named. The list form keeps the order of its keys and puts a fallback in place of a miss.
  EXPECT_EQ(TextManager::T("hello"), "你好");
  EXPECT_EQ(TextManager::T(std::vector<std::string>{"hello", "zz"}),
            (std::vector<std::string>{"你好", "<global/zz>"}));
  // An empty list of keys gives nullopt, not an empty vector.
  EXPECT_EQ(m->GetTexts("global", {}), std::nullopt);
}

TEST_F(TextManagerTest, HasTextDoesNotTrimWhereTheLookupDoes) {
  TextManager* m = MakeManager();
  AddTable(m, "global", kGlobal);
  EXPECT_EQ(TextManager::T(" hello "), "你好");
  // HasText ignores case in both key and table but takes blanks literally. A key that T can
  // translate may therefore be reported as absent.
  EXPECT_FALSE(m->HasText(" hello ", "global"));
  EXPECT_TRUE(m->HasText("HELLO", "GLOBAL"));
  // Rows ending in _v1 and _v2 are filed as variants of greeting, so the suffixed name is no key
  // of its own. GetAllText returns the variants in table order, and an empty vector for an unknown
  // key or table.
  EXPECT_FALSE(m->HasText("greeting_v1", "global"));
  EXPECT_EQ(m->GetAllText("global", "Greeting"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(m->GetAllText("global", "zz").empty());
  EXPECT_TRUE(m->GetAllText("nope", "hello").empty());
}

TEST_F(TextManagerTest, VariantsNeverRepeatInARow) {
  TextManager* m = MakeManager();
  AddTable(m, "global", kGlobal);
  // A fixed seed makes the thousand picks the same in each run.
  engine::Random::InitState(7);
  std::string previous;
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 1000; ++i) {
    const std::string text = TextManager::T("trio");
    // The previous text starts empty, so the first pick passes.
    ASSERT_NE(text, previous) << "lookup " << i;
    // The texts are the digits 1 to 3, so subtracting '1' gives the slots 0 to 2.
    ++seen[static_cast<std::size_t>(text[0] - '1')];
    previous = text;
  }
  // An even spread would be about 333 picks each. The bound of 200 leaves room for chance but
  // catches a variant that is rarely picked.
  for (int n : seen) EXPECT_GT(n, 200);
  // Two variants alternate.
  const std::string first = TextManager::T("greeting");
  // With two variants, not repeating means alternating: if the first pick was A, then i = 0
  // expects B and i = 1 expects A again.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(TextManager::T("greeting"), i % 2 == 0 ? (first == "A" ? "B" : "A") : first);
  // A single variant draws nothing from the shared generator.
  const engine::Random::State before = engine::Random::state();
  TextManager::T("hello");
  // Equal states show that a plain lookup does not shift the random sequence other code draws
  // from.
  EXPECT_EQ(engine::Random::state(), before);
}

// The static lookup keeps its rules without a manager: it trims, lower-cases, strips the literal
// mark and passes digits, and falls back to the table and key in brackets.
TEST_F(TextManagerTest, WithoutAManager) {
  EXPECT_EQ(TextManager::T("Some_Key"), "<global/some_key>");
  EXPECT_EQ(TextManager::T("Other", " Menu "), "<menu/other>");
  EXPECT_EQ(TextManager::T("#literal"), "literal");
  EXPECT_EQ(TextManager::T("  "), "");
  EXPECT_EQ(TextManager::T("42"), "42");
  // Two of the lookups above needed a table, yet one error is logged, so the complaint is not
  // repeated.
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(engine::Log::CapturedExactly(LogLevel::Error, "DESIGN> TextManager not initialized"));
}

// A second manager is neither destroyed nor registered. Just the first is moved to the persistent
// scene, and the static entry point keeps using it.
TEST_F(TextManagerTest, FirstManagerStaysRegistered) {
  TextManager* first = MakeManager();
  TextManager* second = MakeManager();
  EXPECT_EQ(TextManager::inst.get(), first);
  EXPECT_FALSE(second->destroyed());
  EXPECT_TRUE(first->gameObject()->scene()->isPersistent());
  EXPECT_FALSE(second->gameObject()->scene()->isPersistent());
  EXPECT_EQ(first->currentLanguage, engine::SystemLanguage::ChineseSimplified);
}

TEST_F(TextManagerTest, ReloadingATableThatIsNotLoadedIsLogged) {
  TextManager* m = MakeManager();
  AddTable(m, "global", kGlobal);
  // Loading from a string replaces a table that is already there and does not create one. For
  // credits it logs an error, while for global the English text takes the place of the Chinese
  // one.
  m->LoadLanguageData("Key;English\nhello;Hi", engine::SystemLanguage::English, "credits");
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Can't reload text table credits"));
  m->LoadLanguageData("Key;English\nhello;Hi", engine::SystemLanguage::English, "global");
  EXPECT_EQ(TextManager::T("hello"), "Hi");
}

TEST_F(TextManagerTest, QuitNoticeOnceAndOnlyWithListeners) {
  TextManager* m = MakeManager();
  // With no listener the notice is not marked as sent, so a listener added later can still receive
  // it.
  m->ProcessQuit();
  EXPECT_FALSE(m->onQuitCalled);
  int raised = 0;
  const engine::EventToken token = TextManager::OnQuit.Add([&] { ++raised; });
  // Switching the component off and on and then quitting raise the event once in total.
  m->set_enabled(false);
  m->set_enabled(true);
  m->OnApplicationQuit();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(m->onQuitCalled);
  // The event is static and the listener refers to a local variable, so it has to be removed
  // before the test returns.
  TextManager::OnQuit.Remove(token);
}

// --- loading from the resources folder ---

class TextManagerFilesTest : public TextManagerTest {
 protected:
  // The process id and the test name go into the folder name, so tests running in parallel don't
  // share files. The path must be set before a manager is made, because activation reads from it.
  void SetUp() override {
    TextManagerTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("craft_support_text_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ / "Resources" / "lockit");
    engine::Application::set_streamingAssetsPath(folder_.string());
  }
  void TearDown() override {
    engine::Application::ResetForTests();
    std::filesystem::remove_all(folder_);
    TextManagerTest::TearDown();
  }
  std::string LockitFile(const std::string& name) const { return (folder_ / "Resources" / "lockit" / name).string(); }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps line ends and the byte order mark exactly as the test wrote them.
    std::ofstream out(LockitFile(name), std::ios::binary);
    out << bytes;
  }

  std::filesystem::path folder_;
};

TEST_F(TextManagerFilesTest, LoadsEveryTableAtCreation) {
  // The file has a byte order mark and Windows line ends. The lookup below passes when neither
  // ends up in the header or the text.
  Write("global.txt", "\xEF\xBB\xBFKey;English;ChineseSimplified\r\nhello;Hello;你好\r\n");
  Write("credits.csv", "Key;English\nteam;The team\n");
  // One usable pattern, one empty row and one with an unclosed bracket. The last two are logged
  // and dropped, which leaves the count of 1 checked below.
  Write("profanity.txt", "Key;English\nbad;b[a@]d\nempty;\nbroken;(oops\n");
  TextManager* m = MakeManager({"profanity", "global", "achievements", "credits"});
  EXPECT_EQ(TextManager::T("hello"), "你好");
  // English only: read with a warning.
  EXPECT_EQ(TextManager::T("team", "credits"), "The team");
  EXPECT_TRUE(engine::Log::CapturedExactly(LogLevel::Warning, "DESIGN> Langage not found: chinesesimplified, using default"));
  EXPECT_TRUE(engine::Log::CapturedExactly(LogLevel::Info, "Text table: lockit/credits"));
  // A missing table is logged and stays empty.
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Couldn't load text table: lockit/achievements"));
  EXPECT_EQ(TextManager::T("any", "achievements"), "<achievements/any>");
  EXPECT_TRUE(m->localeTable.contains(std::string_view("achievements")));
  // The profanity table is not a text table.
  EXPECT_FALSE(m->localeTable.contains(std::string_view("profanity")));
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Detected invalid (empty) profanity that will always match"));
  // The check ends at the comma, so it does not depend on the wording of the reason that follows.
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Error building profanity regex for: (oops, "));
  EXPECT_TRUE(Logged(LogLevel::Info, "DESIGN> Loaded 1 profanities"));

  std::string matched;
  // The pattern is searched for anywhere in the text, ignoring case: B@D fits b[a@]d. The output
  // receives the pattern and not the words that matched, and it is emptied when nothing matches.
  EXPECT_TRUE(m->isProfanity("  Very B@D words ", matched));
  EXPECT_EQ(matched, "b[a@]d");
  EXPECT_FALSE(m->isProfanity("good", matched));
  EXPECT_EQ(matched, "");
  EXPECT_FALSE(m->isProfanity(""));

  // Loading the profanity table again only repeats the count.
  engine::Log::ClearCaptured();
  // The name is accepted in mixed case. No errors the second time means the bad rows were not
  // parsed again.
  EXPECT_TRUE(m->LoadLocale(TextManager::LockitPath, "Profanity"));
  EXPECT_TRUE(Logged(LogLevel::Info, "DESIGN> Loaded 1 profanities"));
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

TEST_F(TextManagerFilesTest, ChangeLanguageReloadsFromTheTextForm) {
  Write("global.txt", "Key;English;ChineseSimplified\nhello;Hello;你好\n");
  TextManager* m = MakeManager({"global"});
  EXPECT_EQ(TextManager::T("hello"), "你好");
  EXPECT_TRUE(m->ChangeLanguage(engine::SystemLanguage::English));
  EXPECT_EQ(TextManager::T("hello"), "Hello");
  // Just the English text changes, so Hi proves both that the file was read again and that the
  // chosen language survived the reload.
  Write("global.txt", "Key;English;ChineseSimplified\nhello;Hi;你好\n");
  EXPECT_TRUE(m->ReloadLocales());
  EXPECT_EQ(TextManager::T("hello"), "Hi");
  EXPECT_EQ(m->GetCurrentLanguage(), engine::SystemLanguage::English);
}

TEST_F(TextManagerFilesTest, ForcedBinaryFormAndItsFallback) {
  Write("global.txt", "Key;English;ChineseSimplified\nhello;Hello;from text\n");
  // The binary and the text form hold different words for the same key, so the result tells which
  // one was read.
  TextLocale source;
  ASSERT_TRUE(source.LoadLanguageData("Key;ChineseSimplified\nhello;from binary", "chinesesimplified", true));
  ASSERT_TRUE(source.BinarizeFile(LockitFile("global_chinesesimplified_bin.bytes"), engine::SystemLanguage::English));

  engine::GameObject* go = engine::GameObject::Create("TextManager");
  go->SetActive(false);
  auto* m = go->AddComponent<TextManager>();
  m->Locales = {"global"};
  // This must be set before activation, as the tables are loaded then; MakeManager would activate
  // too early.
  m->forceBinaryLoading = true;
  go->SetActive(true);
  EXPECT_EQ(TextManager::T("hello"), "from binary");

  // A corrupt pre-parsed table is logged and the text form is read instead.
  Write("global_chinesesimplified_bin.bytes", "LKIT garbage");
  TextLocale locale;
  // The load still succeeds, because the text form supplies the table after the binary one is
  // rejected.
  EXPECT_TRUE(locale.LoadLanguage("lockit/global", engine::SystemLanguage::ChineseSimplified, "global", true));
  EXPECT_EQ(*locale.GetText("hello"), "from text");
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Corrupt pre-parsed text table lockit/global_chinesesimplified_bin"));
  (void)m;
}

}  // namespace
