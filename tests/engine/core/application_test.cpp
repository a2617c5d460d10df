/*
 * Checks the process-wide application settings: system language, install mode, quit and focus
 * flags, and the data, save and cache folders. Values come from a setter if one was used,
 * otherwise from environment variables or built-in defaults. Both the settings and the environment
 * outlive a test, so the fixture clears the variables and resets the settings before each one. The
 * language tests go from locale strings to enum values, then to names and back, and last to the
 * variables that supply the locale.
 */
#include "engine/core/application.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Every test starts from the defaults with none of the variables it reads set.
class ApplicationTest : public ::testing::Test {
 protected:
  // Tests do not unset what they set, so the cleaning is done here, ahead of the next test. HOME
  // is not in the list; the folder test sets it itself. A test that uses a new variable should add
  // it here.
  void SetUp() override {
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "CRAFT_INSTALL_MODE", "CRAFT_PERSISTENT_DIR",
                          "XDG_DATA_HOME", "CRAFT_CACHE_DIR", "XDG_CACHE_HOME"})
      unsetenv(v);
    Application::ResetForTests();
  }
};

TEST_F(ApplicationTest, LocaleNamesGiveTheirLanguage) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  };
  // The encoding after a dot and the modifier after @ do not matter, nor does letter case, and a
  // hyphen separates as well as an underscore. For Chinese the script or region picks the variant,
  // and a bare zh stays general. An empty, C or POSIX locale gives English, but a language with no
  // enum value gives Unknown.
  const Case cases[] = {
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh_TW", SystemLanguage::ChineseTraditional},
      {"zh_HK.Big5", SystemLanguage::ChineseTraditional},
      {"zh-Hant-CN", SystemLanguage::ChineseTraditional},  // the script wins over the region
      {"zh_Hans_HK", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::Chinese},
      {"en_US", SystemLanguage::English},
      {"en_GB.UTF-8@euro", SystemLanguage::English},
      {"C", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"", SystemLanguage::English},
      {"de_DE@euro", SystemLanguage::German},
      {"FR_ca", SystemLanguage::French},
      {"pt_BR.UTF-8", SystemLanguage::Portuguese},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"ko_KR", SystemLanguage::Korean},
      {"nb_NO", SystemLanguage::Norwegian},
      {"nn_NO", SystemLanguage::Norwegian},
      {"sr_RS@latin", SystemLanguage::SerboCroatian},
      {"hr_HR", SystemLanguage::SerboCroatian},
      {"he_IL", SystemLanguage::Hebrew},
      {"iw_IL", SystemLanguage::Hebrew},
      {"id_ID", SystemLanguage::Indonesian},
      {"eu_ES", SystemLanguage::Basque},
      {"fo_FO", SystemLanguage::Faroese},
      {"hi_IN", SystemLanguage::Hindi},
      {"uk_UA", SystemLanguage::Ukrainian},
      {"vi_VN", SystemLanguage::Vietnamese},
      {"sw_KE", SystemLanguage::Unknown},
      {"tlh", SystemLanguage::Unknown},
      {"zhx_CN", SystemLanguage::Unknown},  // a longer code that merely starts with "zh"
  };
  for (const Case& c : cases)
    EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language)
        << c.locale << " gave " << SystemLanguageName(SystemLanguageFromLocale(c.locale));
}

TEST_F(ApplicationTest, LanguageNamesRoundTripIgnoringCase) {
  // Relies on Unknown being the last value and on there being no gaps before it; a value added
  // after it would not be tried. Two values sharing one name would fail here, since a name can
  // parse back to only one of them.
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    const auto language = static_cast<SystemLanguage>(i);
    EXPECT_EQ(ParseSystemLanguage(SystemLanguageName(language)), language) << SystemLanguageName(language);
  }
  EXPECT_STREQ(SystemLanguageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
  EXPECT_STREQ(SystemLanguageName(SystemLanguage::SerboCroatian), "SerboCroatian");
  EXPECT_EQ(ParseSystemLanguage("chinesesimplified"), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(ParseSystemLanguage("ENGLISH"), SystemLanguage::English);

  // Starts as a language that none of the inputs name, so a failed parse that wrote to it would
  // show.
  SystemLanguage out = SystemLanguage::French;
  EXPECT_FALSE(TryParseSystemLanguage("Klingon", &out));
  EXPECT_EQ(out, SystemLanguage::French);
  EXPECT_FALSE(TryParseSystemLanguage("", &out));
  // Names must match whole: the trailing space is not trimmed.
  EXPECT_FALSE(TryParseSystemLanguage("English ", &out));
  // The plain parser reports failure as Unknown, which is also a valid name, so only the Try form
  // can tell the two apart.
  EXPECT_EQ(ParseSystemLanguage("Klingon"), SystemLanguage::Unknown);
}

TEST_F(ApplicationTest, SystemLanguageReadsTheLocaleVariablesInOrder) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    SystemLanguage language;
  };
  // LC_ALL beats LC_MESSAGES, which beats LANG. In the last case C is a real setting, not an
  // absent one, so it hides the German below it.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, SystemLanguage::English},
      {nullptr, nullptr, "ru_RU.UTF-8", SystemLanguage::Russian},
      {nullptr, "de_DE", "ru_RU", SystemLanguage::German},
      {"ja_JP", "de_DE", "ru_RU", SystemLanguage::Japanese},
      {"", "", "zh_TW.UTF-8", SystemLanguage::ChineseTraditional},  // empty counts as unset
      {"C", "de_DE", nullptr, SystemLanguage::English},
  };
  for (const Case& c : cases) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* values[] = {c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 3; ++i) {
      // A null must actively unset the variable, or the value from the previous case would still
      // be there.
      if (values[i]) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    // There is no reset between the cases, so this also shows that the locale is read again on
    // each call and not remembered.
    EXPECT_EQ(Application::systemLanguage(), c.language) << SystemLanguageName(c.language);
  }

  // LC_ALL is still C at this point, so the Chinese result can only come from the setter.
  Application::set_systemLanguage(SystemLanguage::ChineseSimplified);
  EXPECT_EQ(Application::systemLanguage(), SystemLanguage::ChineseSimplified);
  Application::ResetForTests();
  EXPECT_EQ(Application::systemLanguage(), SystemLanguage::English);  // the last case's C locale again
}

TEST_F(ApplicationTest, DefaultsAndSetters) {
  EXPECT_FALSE(Application::isEditor());
#ifdef NDEBUG
  EXPECT_FALSE(Application::isDebugBuild());
#else
  EXPECT_TRUE(Application::isDebugBuild());
#endif
  EXPECT_FALSE(Application::version().empty());
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_FALSE(Application::isQuitting());
  EXPECT_TRUE(Application::isFocused());
  EXPECT_EQ(Application::installMode(), ApplicationInstallMode::DeveloperBuild);

  // The values set here differ from the defaults checked above, so the same block proves both that
  // the setters work and that the reset undoes them.
  Application::set_targetFrameRate(60);
  // Quit only records the request and its exit code; the process keeps running, and the test reads
  // both back.
  Application::Quit(3);
  Application::set_isQuitting(true);
  Application::set_isFocused(false);
  Application::set_installMode(ApplicationInstallMode::Store);
  Application::set_persistentDataPath("/saves");
  Application::set_streamingAssetsPath("/data");
  Application::set_temporaryCachePath("/cache");
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(Application::quitExitCode(), 3);
  EXPECT_TRUE(Application::isQuitting());
  EXPECT_FALSE(Application::isFocused());
  EXPECT_EQ(Application::installMode(), ApplicationInstallMode::Store);
  EXPECT_EQ(Application::persistentDataPath(), "/saves");
  EXPECT_EQ(Application::streamingAssetsPath(), "/data");
  EXPECT_EQ(Application::temporaryCachePath(), "/cache");

  Application::ResetForTests();
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(Application::quitExitCode(), 0);
  EXPECT_FALSE(Application::isQuitting());
  EXPECT_TRUE(Application::isFocused());
  EXPECT_EQ(Application::installMode(), ApplicationInstallMode::DeveloperBuild);
  // The default folders depend on the machine and its environment, so the test only asks that the
  // set paths are gone.
  EXPECT_NE(Application::persistentDataPath(), "/saves");
  EXPECT_NE(Application::streamingAssetsPath(), "/data");
}

TEST_F(ApplicationTest, InstallModeComesFromTheEnvironment) {
  struct Case {
    const char* value;
    ApplicationInstallMode mode;
    bool warns;
  };
  // Names match in any letter case, as adhoc shows. An empty value counts as unset and stays
  // quiet, while an unrecognised one falls back to DeveloperBuild and logs a warning that quotes
  // it.
  const Case cases[] = {
      {"Store", ApplicationInstallMode::Store, false},
      {"adhoc", ApplicationInstallMode::Adhoc, false},
      {"Enterprise", ApplicationInstallMode::Enterprise, false},
      {"Editor", ApplicationInstallMode::Editor, false},
      {"Unknown", ApplicationInstallMode::Unknown, false},
      {"", ApplicationInstallMode::DeveloperBuild, false},
      {"app-store", ApplicationInstallMode::DeveloperBuild, true},
  };
  Log::StartCapture();
  for (const Case& c : cases) {
    // Drops the mode held from the previous case before the variable changes. Clearing the log as
    // well makes the warning count belong to this case alone.
    Application::ResetForTests();
    Log::ClearCaptured();
    setenv("CRAFT_INSTALL_MODE", c.value, 1);
    EXPECT_EQ(Application::installMode(), c.mode) << c.value;
    // The second read is deliberate: the count below must still be 1, so a bad value warns once
    // and not on each read.
    EXPECT_EQ(Application::installMode(), c.mode) << c.value;
    EXPECT_EQ(Log::CapturedCount(LogLevel::Warning), c.warns ? 1 : 0) << c.value;
    if (c.warns) {
      EXPECT_TRUE(Log::CapturedContains(LogLevel::Warning, c.value));
    }
  }
  Application::set_installMode(ApplicationInstallMode::Enterprise);  // the setter wins
  EXPECT_EQ(Application::installMode(), ApplicationInstallMode::Enterprise);
  Log::StopCapture();

  EXPECT_STREQ(ApplicationInstallModeName(ApplicationInstallMode::DeveloperBuild), "DeveloperBuild");
}

TEST_F(ApplicationTest, PersistentAndCacheFoldersFollowTheEnvironment) {
  // The steps of this test go from the weakest source to the strongest, each added on top of the
  // earlier ones, so every new result shows what takes precedence. No reset comes between them,
  // which means the folders must be worked out again on each call.
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/craft");
  EXPECT_EQ(Application::temporaryCachePath(), "/home/player/.cache/craft");

  // The XDG rules require absolute paths, so relative ones are passed over and the folders under
  // HOME stay in use.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/craft");
  EXPECT_EQ(Application::temporaryCachePath(), "/home/player/.cache/craft");

  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
  EXPECT_EQ(Application::persistentDataPath(), "/xdg/data/craft");
  EXPECT_EQ(Application::temporaryCachePath(), "/xdg/cache/craft");

  // These two are used exactly as given, while the XDG folders get a craft subfolder appended.
  setenv("CRAFT_PERSISTENT_DIR", "/run/saves", 1);
  setenv("CRAFT_CACHE_DIR", "/run/cache", 1);
  EXPECT_EQ(Application::persistentDataPath(), "/run/saves");
  EXPECT_EQ(Application::temporaryCachePath(), "/run/cache");

  Application::set_persistentDataPath("/given");
  EXPECT_EQ(Application::persistentDataPath(), "/given");
  Application::set_persistentDataPath("");  // back to the default
  EXPECT_EQ(Application::persistentDataPath(), "/run/saves");
}

TEST_F(ApplicationTest, DataFolderIsBesideTheBuildsAppsFolderElseInTheWorkingFolder) {
  // On Linux this link points to the running program, so the result does not depend on where the
  // test was started from.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  // Two levels above the program's folder: /b/apps/x/run gives /b/data. Normalising works on the
  // text alone, so it succeeds even if the folder does not exist.
  const fs::path beside = (exe.parent_path() / ".." / ".." / "data").lexically_normal();
  // When that folder exists it is the one chosen and the fallback cannot be observed, so the test
  // ends here.
  if (fs::is_directory(beside)) {
    EXPECT_EQ(Application::streamingAssetsPath(), beside.string());
    return;
  }
  // Has to be a writable array, because mkdtemp replaces the X characters in place with the name
  // it made.
  char templ[] = "/tmp/craft_app_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const fs::path old = fs::current_path();
  fs::current_path(templ);
  // Compared with the current path rather than the template, since the temporary folder may be
  // reached through a symbolic link. EXPECT rather than ASSERT lets the clean-up below run even on
  // a mismatch.
  EXPECT_EQ(fs::path(Application::streamingAssetsPath()), fs::current_path() / "data");
  // Go back before deleting, or the process would be left in a folder that no longer exists and
  // later tests would inherit it.
  fs::current_path(old);
  fs::remove_all(templ);
}

}  // namespace
}  // namespace engine
