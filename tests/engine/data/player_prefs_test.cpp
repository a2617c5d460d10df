#include "engine/data/player_prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/data/atomic_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each test gets its own persistent folder and a captured log.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/craft_prefs_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    Application::ResetForTests();
    Application::set_persistentDataPath(dir_.string());
    PlayerPrefs::ResetForTests();
    Log::StartCapture();
    Log::ClearCaptured();
  }
  void TearDown() override {
    Log::StopCapture();
    Log::ClearCaptured();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path main() const { return dir_ / "prefs.json"; }
  fs::path backup() const { return dir_ / "prefs.json.bak"; }

  // Two saves: the backup then holds `older` under "v", the file `newer`.
  void SaveTwice(int older, int newer) {
    PlayerPrefs::SetInt("v", older);
    PlayerPrefs::SetString("name", "round " + std::to_string(older));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("v", newer);
    PlayerPrefs::SetString("name", "round " + std::to_string(newer));
    ASSERT_TRUE(PlayerPrefs::Save());
  }

  int errors() const { return Log::CapturedCount(LogLevel::Error); }

  fs::path dir_;
};

TEST_F(PlayerPrefsTest, ValuesOfEachTypeSurviveSaveAndAFreshLoad) {
  const int ints[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
  const float floats[] = {0.0f,     -0.0f,   0.1f,   1.0f / 3.0f, -2.5e-7f, FLT_MIN, FLT_TRUE_MIN,
                          FLT_MAX,  -FLT_MAX, 16777217.0f, INFINITY, -INFINITY};
  const std::string strings[] = {"",
                                 "plain",
                                 "quote \" and backslash \\",
                                 "new\nline\r\ttab",
                                 std::string("nul\0inside", 10),
                                 "\x01\x1f control",
                                 "中文 汉字",
                                 "emoji \xF0\x9F\x8E\xA8",
                                 "</script> {\"json\": [1,2]}",
                                 std::string(5000, 'x')};
  for (size_t i = 0; i < std::size(ints); ++i) PlayerPrefs::SetInt("int " + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) PlayerPrefs::SetFloat("float " + std::to_string(i), floats[i]);
  PlayerPrefs::SetFloat("nan", NAN);
  // Keys are arbitrary UTF-8 as well: the strings double as keys.
  for (size_t i = 0; i < std::size(strings); ++i) PlayerPrefs::SetString(strings[i], strings[i]);
  ASSERT_TRUE(PlayerPrefs::Save());

  PlayerPrefs::Reload();
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(PlayerPrefs::GetInt("int " + std::to_string(i), 7), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) {
    const float f = PlayerPrefs::GetFloat("float " + std::to_string(i), 7.0f);
    EXPECT_TRUE(SameBits(f, floats[i])) << floats[i] << " came back as " << f;
  }
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
  for (const std::string& s : strings) {
    EXPECT_TRUE(PlayerPrefs::HasKey(s)) << s.substr(0, 20);
    EXPECT_EQ(PlayerPrefs::GetString(s, "?"), s) << s.substr(0, 20);
  }
  EXPECT_EQ(errors(), 0);

  // The file is plain JSON that names its types.
  const nlohmann::json doc = nlohmann::json::parse(ReadFile(main()));
  EXPECT_EQ(doc["format"], "craft-prefs");
  EXPECT_EQ(doc["entries"]["int 3"]["int"], 42);
  EXPECT_EQ(doc["entries"]["plain"]["string"], "plain");
  EXPECT_EQ(doc["count"], std::size(ints) + std::size(floats) + 1 + std::size(strings));
}

TEST_F(PlayerPrefsTest, AKeyOfAnotherTypeReadsAsTheDefault) {
  PlayerPrefs::SetInt("i", 5);
  PlayerPrefs::SetFloat("f", 2.5f);
  PlayerPrefs::SetString("s", "text");
  for (int pass = 0; pass < 2; ++pass) {  // in memory, then after a save and a fresh load
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetString("f", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_TRUE(PlayerPrefs::HasKey("i"));
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
  }
  // Setting another type replaces the value and its type.
  PlayerPrefs::SetString("i", "now text");
  EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllLastThroughSave) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::SetString("c", "3");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteKey("a");
  PlayerPrefs::DeleteKey("never there");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
  EXPECT_EQ(errors(), 0);
}

TEST_F(PlayerPrefsTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
  EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
  EXPECT_EQ(PlayerPrefs::GetInt("anything", 9), 9);
  EXPECT_EQ(Log::Captured().size(), 0u);
  EXPECT_TRUE(FileNames(dir_).empty());  // reading writes nothing
}

TEST_F(PlayerPrefsTest, InvalidUtf8IsRefusedAndLogged) {
  PlayerPrefs::SetString("bad value", "\xC3\x28");
  PlayerPrefs::SetInt("bad key \xFF", 1);
  PlayerPrefs::SetString("surrogate", "\xED\xA0\x80");
  EXPECT_FALSE(PlayerPrefs::HasKey("bad value"));
  EXPECT_FALSE(PlayerPrefs::HasKey("bad key \xFF"));
  EXPECT_FALSE(PlayerPrefs::HasKey("surrogate"));
  EXPECT_EQ(errors(), 3);
  EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, SaveKeepsThePreviousFileAsTheBackup) {
  SaveTwice(1, 2);
  const std::string newer = ReadFile(main());
  EXPECT_NE(ReadFile(backup()), newer);
  // The backup is a complete store of the older values.
  fs::copy_file(backup(), main(), fs::copy_options::overwrite_existing);
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 1);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "round 1");
  EXPECT_EQ(errors(), 0);
  EXPECT_EQ(FileNames(dir_), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));  // no temporaries left
}

TEST_F(PlayerPrefsTest, ABatchOfSavesReachesTheDiskOnceWhenTheOutermostBatchEnds) {
  PlayerPrefs::SetInt("v", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  const std::string before = ReadFile(main());
  {
    PlayerPrefs::SaveBatch outer;
    PlayerPrefs::SetInt("coins", 40);
    EXPECT_TRUE(PlayerPrefs::Save());
    {
      PlayerPrefs::SaveBatch inner;
      PlayerPrefs::SetInt("v", 2);
      EXPECT_TRUE(PlayerPrefs::Save());
    }
    EXPECT_EQ(ReadFile(main()), before);  // nothing written halfway
  }
  EXPECT_EQ(ReadFile(backup()), before);  // one write: the backup is the store before the batch
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 40);
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 2);
}

// Damage done to the newest file, each of which must be caught (even those
// that leave valid JSON), logged once, kept aside, and answered with the
// backup's values.
TEST_F(PlayerPrefsTest, DamagedFileIsSetAsideAndTheBackupUsed) {
  struct Damage {
    const char* name;
    std::string (*apply)(const std::string&);
  };
  const Damage damages[] = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"cut after 1 byte", [](const std::string& s) { return s.substr(0, 1); }},
      {"cut after 40 bytes", [](const std::string& s) { return s.substr(0, 40); }},
      {"cut in half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
      {"last brace cut", [](const std::string& s) { return s.substr(0, s.size() - 2); }},
      {"an entry dropped, still valid JSON",
       [](const std::string& s) {
         nlohmann::ordered_json j = nlohmann::ordered_json::parse(s);
         j["entries"].erase("name");
         return j.dump(2);
       }},
      {"a value changed, still valid JSON",
       [](const std::string& s) {
         nlohmann::ordered_json j = nlohmann::ordered_json::parse(s);
         j["entries"]["v"]["int"] = 999;
         return j.dump(2);
       }},
      {"entries cut and count fixed up, checksum stale",
       [](const std::string& s) {
         nlohmann::ordered_json j = nlohmann::ordered_json::parse(s);
         j["entries"].erase("name");
         j["count"] = 1;
         return j.dump(2);
       }},
      {"zeros", [](const std::string& s) { return std::string(s.size(), '\0'); }},
      {"another program's JSON", [](const std::string&) { return std::string("{\"volume\": 3}"); }},
      {"deep nesting", [](const std::string&) { return std::string(100000, '['); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    PlayerPrefs::ResetForTests();
    SaveTwice(1, 2);
    const std::string damaged = d.apply(ReadFile(main()));
    WriteFile(main(), damaged);

    Log::ClearCaptured();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("v"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "round 1");
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, main().string()));
    EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "prefs.json.corrupt-1"));
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-1"), damaged);
    EXPECT_FALSE(fs::exists(main()));

    // Until the next save, later starts find only the backup: no new error.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("v"), 1);
    EXPECT_EQ(errors(), 1);

    // The next save writes a good file again and leaves the damaged one alone.
    PlayerPrefs::SetInt("v", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("v"), 3);
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-1"), damaged);
    EXPECT_EQ(errors(), 1);
  }
}

TEST_F(PlayerPrefsTest, DamagedFilesAreNumberedAndNeverOverwritten) {
  SaveTwice(1, 2);
  WriteFile(main(), "first damage");
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 1);
  SaveTwice(3, 4);
  WriteFile(main(), "second damage");
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 3);
  EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-1"), "first damage");
  EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-2"), "second damage");
}

TEST_F(PlayerPrefsTest, WithoutAGoodBackupTheStoreStartsEmpty) {
  PlayerPrefs::SetInt("v", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  WriteFile(main(), "{\"format\": \"craft-prefs\"");
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("v"));
  EXPECT_EQ(errors(), 1);
  EXPECT_TRUE(fs::exists(dir_ / "prefs.json.corrupt-1"));

  // Both damaged: each is logged and kept.
  SaveTwice(5, 6);
  WriteFile(main(), "main damage");
  WriteFile(backup(), "backup damage");
  Log::ClearCaptured();
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("v"));
  EXPECT_EQ(errors(), 2);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, backup().string()));
  EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-2"), "main damage");
  EXPECT_EQ(ReadFile(dir_ / "prefs.json.bak.corrupt-1"), "backup damage");
}

TEST_F(PlayerPrefsTest, AFileDamagedAfterLoadingIsSetAsideBeforeSaving) {
  SaveTwice(1, 2);
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 2);
  WriteFile(main(), "damaged behind our back");
  PlayerPrefs::SetInt("v", 3);
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(errors(), 1);
  EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-1"), "damaged behind our back");
  // The damaged file does not become the backup: the older good one stays.
  fs::copy_file(backup(), main(), fs::copy_options::overwrite_existing);
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 1);
}

TEST_F(PlayerPrefsTest, AFolderThatCannotBeCreatedFailsTheSaveAndKeepsTheValues) {
  // A path below a regular file cannot be a folder, even for root.
  WriteFile(dir_ / "file", "not a folder");
  const std::string folder = (dir_ / "file" / "saves").string();
  Application::set_persistentDataPath(folder);
  PlayerPrefs::Reload();
  PlayerPrefs::SetInt("coins", 10);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(errors(), 1);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, folder));
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 10);
  EXPECT_EQ(ReadFile(dir_ / "file"), "not a folder");
}

TEST_F(PlayerPrefsTest, AFailedWriteKeepsTheFilesOnDisk) {
  SaveTwice(1, 2);
  const std::string mainBefore = ReadFile(main());
  const std::string backupBefore = ReadFile(backup());

  // The child may write no more than 4 KiB per file (this holds for root too),
  // so saving a large store fails half-way through the temporary file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetSink(nullptr);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    PlayerPrefs::SetString("big", std::string(100000, 'b'));
    const bool saved = PlayerPrefs::Save();
    const bool logged = Log::CapturedContains(LogLevel::Error, dir_.string());
    const bool kept = PlayerPrefs::GetString("big").size() == 100000 && PlayerPrefs::GetInt("v") == 2;
    _exit(!saved && logged && kept ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should fail, log the folder and keep the values";
  EXPECT_EQ(ReadFile(main()), mainBefore);
  EXPECT_EQ(ReadFile(backup()), backupBefore);
  EXPECT_EQ(FileNames(dir_), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));
}

// A child saves a large store over and over, every key of a save holding the
// same number, and is killed at a random moment. What the parent loads must be
// one whole save: never a mix, never nothing once a save completed. Every
// other child is killed only after it reported a completed save; the others
// may die in their first save. Writes are slowed so that kills also land
// while a file is being written, not only while the store is being encoded.
TEST_F(PlayerPrefsTest, KilledInTheMiddleOfSavingLeavesOneConsistentStore) {
  constexpr int kKeys = 600;
  constexpr int kRounds = 30;
  std::mt19937 rng(2024);
  int lastCompleted = -1;  // the newest value some child reported as saved
  using Clock = std::chrono::steady_clock;
  using namespace std::chrono_literals;
  std::chrono::microseconds cycle = 100ms;  // one set-and-save of the child, measured below
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a parent that failed or timed out
      Log::SetSink(nullptr);
      SetWritePauseForTests(std::chrono::microseconds(300));
      PlayerPrefs::ResetForTests();
      for (int value = (round + 1) * 100000;; ++value) {
        for (int k = 0; k < kKeys; ++k) {
          const std::string n = std::to_string(k);
          PlayerPrefs::SetInt("i" + n, value);
          PlayerPrefs::SetFloat("f" + n, static_cast<float>(value) + 0.5f);
          PlayerPrefs::SetString("s" + n, "value " + std::to_string(value) + " of key " + n);
        }
        if (PlayerPrefs::Save()) {
          if (write(fds[1], &value, sizeof value) != sizeof value) _exit(2);
        }
      }
    }
    close(fds[1]);
    int reported = 0;
    auto waitForSave = [&] {
      ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
      lastCompleted = reported;
    };
    if (round % 2 == 0) {
      // Anywhere from the start up to a little past the first save.
      std::this_thread::sleep_for(std::uniform_int_distribution<long long>(0, 2 * cycle.count())(rng) * 1us);
    } else {
      // Anywhere within a save cycle, measured between two reported saves.
      waitForSave();
      const auto first = Clock::now();
      waitForSave();
      cycle = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - first);
      std::this_thread::sleep_for(std::uniform_int_distribution<long long>(0, cycle.count())(rng) * 1us);
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (read(fds[0], &reported, sizeof reported) == sizeof reported) lastCompleted = reported;
    close(fds[0]);

    Log::ClearCaptured();
    PlayerPrefs::Reload();
    // A save may also have completed just before the kill, unreported.
    if (!PlayerPrefs::HasKey("i0")) {
      EXPECT_LT(lastCompleted, 0) << "round " << round << ": the store is empty after a completed save";
      continue;
    }
    const int value = PlayerPrefs::GetInt("i0");
    EXPECT_GE(value, lastCompleted) << "round " << round;
    int mixed = 0;
    for (int k = 0; k < kKeys; ++k) {
      const std::string n = std::to_string(k);
      if (PlayerPrefs::GetInt("i" + n, -1) != value ||
          PlayerPrefs::GetFloat("f" + n, -1.0f) != static_cast<float>(value) + 0.5f ||
          PlayerPrefs::GetString("s" + n) != "value " + std::to_string(value) + " of key " + n)
        ++mixed;
    }
    EXPECT_EQ(mixed, 0) << "round " << round << ": keys that differ from the store's round " << value;
    EXPECT_EQ(errors(), 0) << "round " << round;
  }
  EXPECT_GE(lastCompleted, 0) << "no child ever completed a save; the test proved nothing";
  for (const std::string& name : FileNames(dir_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A FIFO (or any file that is not a regular file) in place of the store does
// not hang the start: it is logged, set aside, and the backup is used.
TEST_F(PlayerPrefsTest, AFifoInPlaceOfTheStoreIsSetAsideAndTheBackupUsed) {
  SaveTwice(1, 2);
  fs::remove(main());
  ASSERT_EQ(mkfifo(main().c_str(), 0600), 0);
  alarm(20);  // a hang fails the test instead of blocking the run
  PlayerPrefs::Reload();
  alarm(0);
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 1);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "not a regular file (a FIFO)"));
  EXPECT_FALSE(fs::exists(main()));
  PlayerPrefs::SetInt("v", 3);
  EXPECT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("v"), 3);
}

// Loading removes only the temporaries whose writer is gone: another game
// saving on the same folder keeps its file.
TEST_F(PlayerPrefsTest, OnlyTemporariesOfEndedWritersAreRemoved) {
  const pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    pause();
    _exit(0);
  }
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string mine = "prefs.json.tmp." + std::to_string(live) + ".Ab12Cd";
  const std::string mineLink = "prefs.json.bak.tmp." + std::to_string(live) + ".link";
  const std::string gone = "prefs.json.tmp." + std::to_string(dead) + ".Xy34Zw";
  const std::string old = "prefs.json.tmp.Q1w2E3";
  for (const std::string& name : {mine, mineLink, gone, old}) WriteFile(dir_ / name, "partial");
  PlayerPrefs::Reload();
  PlayerPrefs::HasKey("v");  // the store loads on first use
  EXPECT_TRUE(fs::exists(dir_ / mine));
  EXPECT_TRUE(fs::exists(dir_ / mineLink));
  EXPECT_FALSE(fs::exists(dir_ / gone));
  EXPECT_FALSE(fs::exists(dir_ / old));
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  PlayerPrefs::Reload();
  PlayerPrefs::HasKey("v");
  EXPECT_FALSE(fs::exists(dir_ / mine));
}

// Two games on one folder, one loading while the other saves, both save
// every time.
TEST_F(PlayerPrefsTest, TwoGamesOnOneFolderBothSave) {
  constexpr int kRounds = 100;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Log::SetSink(nullptr);
    int failed = 0;
    for (int i = 0; i < kRounds; ++i) {
      PlayerPrefs::Reload();
      PlayerPrefs::SetInt("child", i);
      for (int k = 0; k < 50; ++k) PlayerPrefs::SetString("c" + std::to_string(k), std::string(200, 'c'));
      if (!PlayerPrefs::Save()) ++failed;
    }
    _exit(failed == 0 ? 0 : 1);
  }
  int failed = 0;
  for (int i = 0; i < kRounds; ++i) {
    PlayerPrefs::Reload();
    PlayerPrefs::SetInt("parent", i);
    for (int k = 0; k < 50; ++k) PlayerPrefs::SetString("p" + std::to_string(k), std::string(200, 'p'));
    if (!PlayerPrefs::Save()) ++failed;
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other game's saves failed";
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(Log::CapturedContains(LogLevel::Error, "cannot rename")) << Log::Captured().size();
  for (const std::string& name : FileNames(dir_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
}  // namespace engine
