// The publisher SDK stand-in's settings file.
#include "sdk/vrk_core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sdk/ad_manager.h"
#include "testing/test_world.h"

namespace {

// Starts and ends each test with fresh SDK settings and gives it a temporary folder for its
// settings file.
class VrkCoreTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    VrkCore::ResetForTests();
    // The test's name is part of the folder's name, so tests running side by side in separate
    // processes do not overwrite each other's file.
    dir_ = std::filesystem::temp_directory_path() /
           ("vrk_core_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    VrkCore::ResetForTests();
    std::filesystem::remove_all(dir_);
    TestWorld::TearDown();
  }
  std::string Write(const std::string& text) {
    std::string path = (dir_ / "sdk_settings.json").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. A second call in the same test replaces the file.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(VrkCoreTest, ReadsEverySetting) {
  std::string path = Write(R"({"publisher": {"remoteConfigDelay": -1, "remoteConfigTimeout": 0.5,
      "reportLateValues": false, "connected": false,
      "remoteValues": {"autoskip": true, "tipsl": 3, "name": "x"},
      "remotePrefs": {"Remote_minnext": 0.25}}})");
  ASSERT_TRUE(VrkCore::LoadSettingsFile(path));
  const VrkCore::Settings& s = VrkCore::settings();
  EXPECT_FLOAT_EQ(s.remoteConfigDelay, -1.0f);
  EXPECT_FLOAT_EQ(s.remoteConfigTimeout, 0.5f);
  EXPECT_FALSE(s.reportLateValues);
  EXPECT_FALSE(VrkCore::IsConnectedToTheInternet());
  // Values that are not strings in the JSON are kept as their text: true becomes "true" and 3
  // becomes "3". The typed getters of the remote configuration read that text later.
  EXPECT_EQ(s.remoteValues.at("autoskip"), "true");
  EXPECT_EQ(s.remoteValues.at("tipsl"), "3");
  EXPECT_EQ(s.remoteValues.at("name"), "x");
  EXPECT_EQ(s.remotePrefs.at("Remote_minnext"), "0.25");
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
}

TEST_F(VrkCoreTest, BadFilesLogOneErrorAndKeepTheDefaults) {
  // A settings text with one mistake, and a piece of the message it has to cause.
  struct Case {
    const char* text;
    const char* error;
  };
  // The mistakes go from the outside in: text that does not parse, a wrong top level, a wrong
  // section, then single settings of the wrong kind. The last two concern the regional section,
  // whose settings live in ADManager.
  const Case cases[] = {
      {"{not json", "not JSON"},
      {"[1, 2]", "the top level is not an object"},
      {R"({"publisher": 3})", "\"publisher\" is not an object"},
      {R"({"publisher": {"remoteConfigDelay": "soon"}})", "\"remoteConfigDelay\" is not a number"},
      {R"({"publisher": {"rewardedOutcome": "maybe"}})", "\"rewardedOutcome\" is not success, refuse or fail"},
      {R"({"publisher": {"rewardedOutcomes": {"dj_qopt": 1}}})", "\"rewardedOutcomes.dj_qopt\" is not success"},
      {R"({"publisher": {"rewardedScript": ["success", "later"]}})", "\"rewardedScript\" is not a list"},
      {R"({"publisher": {"unreadyPlacements": "dj_qopt"}})", "\"unreadyPlacements\" is not a list of names"},
      {R"({"regional": []})", "\"regional\" is not an object"},
      {R"({"regional": {"interstitialCooldown": true}})", "\"interstitialCooldown\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Settings and captured log are both cleared for each case. Otherwise the count of one error
    // below would add up over the loop.
    VrkCore::ResetForTests();
    engine::Log::ClearCaptured();
    std::string path = Write(c.text);
    EXPECT_FALSE(VrkCore::LoadSettingsFile(path));
    EXPECT_EQ(Count(engine::LogLevel::Error), 1);
    // The message has to name the file as well as the mistake, so that the user knows which file
    // to mend.
    EXPECT_TRUE(Logged(engine::LogLevel::Error, path));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, c.error));
    // Compared with a newly built Settings and not with a number, so a changed default does not
    // break this test.
    EXPECT_FLOAT_EQ(VrkCore::settings().remoteConfigDelay, VrkCore::Settings{}.remoteConfigDelay);
    EXPECT_EQ(VrkCore::settings().rewardedOutcome, VrkCore::Settings::RewardedOutcome::Success);
    EXPECT_TRUE(VrkCore::settings().rewardedScript.empty());
    EXPECT_EQ(Yorl::ADManager::settings().interstitialCooldown, Yorl::ADManager::Settings{}.interstitialCooldown);
  }
  engine::Log::ClearCaptured();
  // A file that is not there counts as a failure too, with a message of its own.
  EXPECT_FALSE(VrkCore::LoadSettingsFile((dir_ / "missing.json").string()));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "can't be read"));
}

TEST_F(VrkCoreTest, SetupReadsTheFileNamedByTheEnvironment) {
  std::string path = Write(R"({"publisher": {"connected": false}})");
  ::setenv("CRAFT_SDK_SETTINGS", path.c_str(), 1);
  // The variable is set just before this call and removed right after it, so that a later Setup in
  // the same process does not read this test's file.
  VrkCore::Setup();
  ::unsetenv("CRAFT_SDK_SETTINGS");
  EXPECT_TRUE(VrkCore::isSetUp());
  EXPECT_FALSE(VrkCore::IsConnectedToTheInternet());
}

TEST_F(VrkCoreTest, ReadsTheAdSettingsAndTheCommandLineWins) {
  using O = VrkCore::Settings::RewardedOutcome;
  std::string path = Write(R"({"publisher": {"rewardedDuration": 3, "rewardedOutcome": "refuse",
      "rewardedOutcomes": {"dj_qopt": "fail"}, "rewardedScript": ["fail", "success"],
      "unreadyPlacements": ["shop_qopt"], "bannerHeight": 90},
      "regional": {"interstitialCooldown": 12, "interstitialPlacements": ["game_win"]}})");
  ASSERT_TRUE(VrkCore::LoadSettingsFile(path));
  const VrkCore::Settings& s = VrkCore::settings();
  EXPECT_FLOAT_EQ(s.rewardedDuration, 3.0f);
  EXPECT_EQ(s.rewardedOutcome, O::Refuse);
  EXPECT_EQ(s.rewardedOutcomes.at("dj_qopt"), O::Fail);
  // The script is an ordered queue, so the order of the entries matters as well as their values.
  EXPECT_EQ(s.rewardedScript, (std::deque<O>{O::Fail, O::Success}));
  EXPECT_EQ(s.unreadyPlacements, (std::set<std::string>{"shop_qopt"}));
  EXPECT_EQ(s.bannerHeight, 90);
  EXPECT_FLOAT_EQ(Yorl::ADManager::settings().interstitialCooldown, 12.0f);
  EXPECT_EQ(Yorl::ADManager::settings().interstitialPlacements, (std::set<std::string>{"game_win"}));

  // Back to defaults, so that what is checked below can come only from the options and the file
  // they name. The reference s is read again afterwards, which relies on settings() giving the
  // same object after a reset.
  VrkCore::ResetForTests();
  std::vector<std::string> args{"--headless", "--sdk-settings", path, "--rewarded", "success",
                                "--rewarded-script", "refuse,fail", "--seconds", "3"};
  std::string error;
  ASSERT_TRUE(VrkCore::TakeOptions(args, &error)) << error;
  // TakeOptions removes its own options together with their values and leaves the others in their
  // order for the rest of the program.
  EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--seconds", "3"}));
  VrkCore::Setup();
  // The file says refuse and the option says success.
  EXPECT_EQ(s.rewardedOutcome, O::Success);
  // The option also drops the file's outcomes per placement. Otherwise dj_qopt would still fail
  // although success was asked for on the command line.
  EXPECT_TRUE(s.rewardedOutcomes.empty());
  // The option's script replaces the file's fail, success and is not added to it.
  EXPECT_EQ(s.rewardedScript, (std::deque<O>{O::Refuse, O::Fail}));
  EXPECT_EQ(s.bannerHeight, 90);  // the file was read

  // An unknown outcome, an empty entry between two commas, and an option whose value is missing.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--rewarded", "maybe"},
                                       std::vector<std::string>{"--rewarded-script", "success,,fail"},
                                       std::vector<std::string>{"--sdk-settings"}}) {
    error.clear();
    EXPECT_FALSE(VrkCore::TakeOptions(bad, &error)) << bad[0];
    // The message has to contain the option's name.
    EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
  }
}

}  // namespace
