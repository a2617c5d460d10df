// The regional SDK stand-in's analytics log: one JSON object a line in the
// persistent folder.
#include "sdk/tj_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "testing/test_world.h"

namespace {

// Gives each test a folder of its own, named after the test, and points the persistent data path
// at a subfolder of it.
class TjManagerTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("tj_manager_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left. The log is appended to, so old lines would upset
    // the counts.
    std::filesystem::remove_all(dir_);
    engine::Application::set_persistentDataPath((dir_ / "save").string());
  }
  void TearDown() override {
    // The path is cleared before the folder goes, so that it does not name a deleted place.
    engine::Application::set_persistentDataPath("");
    std::filesystem::remove_all(dir_);
    TestWorld::TearDown();
  }
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(Yorl::TjManager::AnalyticsLogPath());
    // The parser throws on a malformed line, so a broken record fails the test. A log that does
    // not exist gives an empty list.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::filesystem::path dir_;
};

TEST_F(TjManagerTest, AppendsEachCallAsOneLine) {
  Yorl::TjManager& tj = Yorl::TjManager::Instance();
  tj.TJCustomEvent("app_loading_show");
  // Moves on one frame, so that the first record has a smaller frame number than the second.
  Step();
  tj.TJCustomEvent("self_restart", "12");
  tj.TJCustomEvent("universal_skin_click", {{"Shop", "2"}});
  tj.StartLevel("3");
  tj.FinishLevel("3", "");

  EXPECT_EQ(Yorl::TjManager::AnalyticsLogPath(), (dir_ / "save" / "analytics.jsonl").string());
  std::vector<nlohmann::json> lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& line : lines) EXPECT_EQ(line["sdk"], "regional");
  EXPECT_EQ(lines[0]["event"], "custom");
  EXPECT_EQ(lines[0]["name"], "app_loading_show");
  // A label that was not passed is left out, while the empty score below is still written as an
  // empty string.
  EXPECT_FALSE(lines[0].contains("label"));
  EXPECT_LT(lines[0]["frame"].get<int>(), lines[1]["frame"].get<int>());
  EXPECT_EQ(lines[1]["label"], "12");
  EXPECT_EQ(lines[2]["attributes"]["Shop"], "2");
  EXPECT_EQ(lines[3]["event"], "level_start");
  EXPECT_EQ(lines[3]["level"], "3");
  EXPECT_EQ(lines[4]["event"], "level_finish");
  EXPECT_EQ(lines[4]["score"], "");
}

TEST_F(TjManagerTest, TextThatIsNotUtf8IsStillOneLine) {
  // The byte 0xff cannot occur in UTF-8, and a raw newline would split the record in two. Both
  // have to be dealt with before the line is written.
  Yorl::TjManager::Instance().TJCustomEvent(std::string("bad\xff\nname"));
  std::vector<nlohmann::json> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "custom");
}

TEST_F(TjManagerTest, AnUnwritableLogIsReportedOnce) {
  std::filesystem::create_directories(dir_);
  // A plain file now holds the name of the save folder, so the log can't be opened beneath it.
  std::ofstream(dir_ / "save") << "a file where the folder should be";
  Yorl::TjManager::Instance().TJCustomEvent("one");
  Yorl::TjManager::Instance().TJCustomEvent("two");
  // Both calls fail to write, but the second one stays quiet, so a full disk would not flood the
  // log.
  EXPECT_EQ(Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Couldn't write the analytics log: "));
}

}  // namespace
