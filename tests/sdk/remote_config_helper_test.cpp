// The publisher SDK stand-in's remote configuration: when the ready notice
// comes, the time-out, late values, the replay to late listeners, and the
// values and preferences it hands over.
#include "sdk/remote_config_helper.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/data/player_prefs.h"
#include "sdk/vrk_core.h"
#include "testing/test_world.h"

namespace {

class RemoteConfigTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The SDK's settings and its ready state are static. Without this reset a notice raised in one
    // test would be replayed to the listener of the next.
    VrkCore::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
  }
  void TearDown() override {
    VrkCore::ResetForTests();
    TestWorld::TearDown();
  }

  // Records every notice with the frame it came in.
  void Listen() {
    // The token is kept so that a test can take this listener off again before a notice arrives.
    token_ = RemoteConfigHelper::OnRemoteReady.Add([this](bool ready) {
      notices.push_back(ready);
      frames.push_back(engine::Time::frameCount());
    });
  }

  std::vector<bool> notices;
  std::vector<int> frames;
  engine::EventToken token_ = 0;
};

// One scripted wait. A negative delay means the values do not come at all. In the expected list,
// false is the notice of a time-out and true the notice that values are in.
struct WaitCase {
  const char* name;
  float delay;
  float timeout;
  bool reportLate;
  double runSeconds;
  std::vector<bool> expected;
};
// GoogleTest finds this by argument type and uses it in failure messages, instead of dumping the
// struct's bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }


class RemoteConfigWaitTest : public RemoteConfigTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RemoteConfigWaitTest, ReportsReadyAsScripted) {
  const WaitCase& c = GetParam();
  // The settings have to be in place before Setup, which starts the wait.
  VrkCore::settings().remoteConfigDelay = c.delay;
  VrkCore::settings().remoteConfigTimeout = c.timeout;
  VrkCore::settings().reportLateValues = c.reportLate;
  Listen();
  VrkCore::Setup();
  StepSeconds(c.runSeconds);
  EXPECT_EQ(notices, c.expected);
  // A time-out also counts as raised, so listeners that come after it still get their replay.
  EXPECT_TRUE(RemoteConfigHelper::OnRemoteReady.raised());
}

// With a delay of 1.5 and a time-out of 1.0, false comes at one second and true half a second
// later. With reportLate off the second notice is held back. Running for 3 seconds leaves time for
// both.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigWaitTest,
    ::testing::Values(WaitCase{"ValuesInTime", 0.25f, 1.0f, true, 3.0, {true}},
                      WaitCase{"NeverComes", -1.0f, 1.0f, true, 3.0, {false}},
                      WaitCase{"LateValuesReported", 1.5f, 1.0f, true, 3.0, {false, true}},
                      WaitCase{"LateValuesQuiet", 1.5f, 1.0f, false, 3.0, {false}}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigTest, GivesUpAfterAboutASecond) {
  // The time-out is left at its default, which is what this test measures: silence at 0.9 seconds,
  // a notice by 1.1.
  VrkCore::settings().remoteConfigDelay = -1.0f;
  Listen();
  VrkCore::Setup();
  StepSeconds(0.9);
  EXPECT_TRUE(notices.empty());
  StepSeconds(0.2);
  ASSERT_EQ(notices, std::vector<bool>{false});
}

TEST_F(RemoteConfigTest, LateListenerGetsOneReplayInTheNextFrame) {
  VrkCore::settings().remoteConfigDelay = 0.0f;
  VrkCore::Setup();
  Step(3);
  ASSERT_TRUE(RemoteConfigHelper::OnRemoteReady.raised());

  const int subscribedAt = engine::Time::frameCount();
  Listen();
  EXPECT_TRUE(notices.empty()) << "the replay waits for the next frame, never runs inside Add";
  // Five frames, though one is enough, so that a repeated replay would show up as a second notice.
  Step(5);
  ASSERT_EQ(notices, std::vector<bool>{true});
  EXPECT_EQ(frames[0], subscribedAt + 1);
}

TEST_F(RemoteConfigTest, LateListenerRemovedBeforeTheReplayHearsNothing) {
  VrkCore::settings().remoteConfigDelay = 0.0f;
  VrkCore::Setup();
  Step(3);
  Listen();
  // The replay is already pending here, and removing the token has to cancel it.
  RemoteConfigHelper::OnRemoteReady.Remove(token_);
  Step(3);
  EXPECT_TRUE(notices.empty());
}

// A member handler on a component, as the boot subscribes.
class ReadyCounter : public engine::Behaviour {
  ENGINE_COMPONENT(ReadyCounter)
 public:
  int count = 0;
  void OnReady(bool) { ++count; }
};

TEST_F(RemoteConfigTest, MemberListenerAddedTwiceHearsOnceAndDestroyedOneIsDropped) {
  VrkCore::settings().remoteConfigDelay = 0.0f;
  VrkCore::Setup();
  Step(2);
  auto* a = engine::GameObject::Create("a")->AddComponent<ReadyCounter>();
  auto* b = engine::GameObject::Create("b")->AddComponent<ReadyCounter>();
  RemoteConfigHelper::OnRemoteReady.Add(a, &ReadyCounter::OnReady);
  // The same object and method again. If both entries were kept, the count would end at 2.
  RemoteConfigHelper::OnRemoteReady.Add(a, &ReadyCounter::OnReady);
  RemoteConfigHelper::OnRemoteReady.Add(b, &ReadyCounter::OnReady);
  // Destroyed while its replay is pending. The event has to notice this, or it would call a method
  // on a dead component.
  engine::Object::DestroyImmediate(b->gameObject());
  Step(3);
  EXPECT_EQ(a->count, 1);
}

TEST_F(RemoteConfigTest, ValuesAndPreferencesOnlyOnceIn) {
  VrkCore::Settings& s = VrkCore::settings();
  s.remoteConfigDelay = 0.5f;
  s.remoteValues = {{"tipsl", "3"}, {"autoskip", "true"}, {"bad", "x7"}};
  s.remotePrefs = {{"Remote_levels", "2"}, {"Remote_minnext", "0.5"}};
  VrkCore::Setup();
  // Half a second has not passed yet, so the getters hand back the caller's default and no
  // preference has been written.
  EXPECT_FALSE(RemoteConfigHelper::hasRemoteValues());
  EXPECT_EQ(RemoteConfigHelper::GetInt("tipsl", 7), 7);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Remote_levels"));

  StepSeconds(1.0);
  ASSERT_TRUE(RemoteConfigHelper::hasRemoteValues());
  // Remote values are held as text and converted on reading. Text that does not convert, such as
  // "x7" read as an int, gives the caller's default, just like a missing key.
  EXPECT_EQ(RemoteConfigHelper::GetInt("tipsl", 7), 3);
  EXPECT_TRUE(RemoteConfigHelper::GetBool("autoskip", false));
  EXPECT_EQ(RemoteConfigHelper::GetInt("bad", 4), 4);
  EXPECT_EQ(RemoteConfigHelper::GetInt("missing", 5), 5);
  EXPECT_FALSE(RemoteConfigHelper::GetBool("tipsl", false)) << "3 is not a bool";
  // Preferences go into PlayerPrefs under the type their text suggests: "2" reads back as an int,
  // "0.5" as a float.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Remote_levels", -1), 2);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Remote_minnext", -1.0f), 0.5f);
}

TEST_F(RemoteConfigTest, SetupTwiceStartsOneWait) {
  VrkCore::settings().remoteConfigDelay = 0.0f;
  Listen();
  VrkCore::Setup();
  VrkCore::Setup();
  StepSeconds(2.0);
  // A second wait would have raised a second notice within the two seconds.
  EXPECT_EQ(notices, std::vector<bool>{true});
}

}  // namespace
