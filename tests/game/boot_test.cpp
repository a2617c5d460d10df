// Start-up: Main's preparations, the boot's hand-over to "main" on the SDK's
// ready notice (also one that came before the boot subscribed, or twice),
// and the ad service's one instance.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/scene_manager.h"
#include "game/ad_handler.h"
#include "game/boot.h"
#include "game/bootstrap.h"
#include "sdk/remote_config_helper.h"
#include "sdk/tj_manager.h"
#include "sdk/vrk_core.h"
#include "testing/test_world.h"

namespace {

// Gives each test its own data folder with a minimal "main" scene, and counts how often that scene
// is loaded in single mode. SDK, application and log settings are global, so they are put back
// around each test.
class BootTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    VrkCore::ResetForTests();
    // The folder carries the test's name so that tests do not share files. For a parameterised
    // test the name contains a slash, as in ".../Ready", which makes the case a subfolder;
    // create_directories builds both levels.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("boot_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data" / "Scenes");
    std::ofstream(dir_ / "data" / "Scenes" / "main.json") << R"({"objects": [{"name": "GameRoot"}]})";
    engine::Application::set_streamingAssetsPath((dir_ / "data").string());
    engine::Application::set_persistentDataPath((dir_ / "save").string());
    // The handler captures `this`, so the token is kept and TearDown removes the handler before
    // the fixture goes away.
    loadsToken_ = engine::SceneManager::sceneLoaded.Add([this](engine::Scene* s, engine::LoadSceneMode mode) {
      if (s->name() == "main" && mode == engine::LoadSceneMode::Single) ++mainLoads;
    });
  }
  void TearDown() override {
    engine::SceneManager::sceneLoaded.Remove(loadsToken_);
    VrkCore::ResetForTests();
    // Main can raise the minimum level, which would otherwise hide Info messages from later tests.
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    engine::Application::ResetForTests();
    TestWorld::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // The object is already active when the component is added, so the boot's start-up work runs
  // before this returns; tests check its log output without stepping a frame.
  WaitForRemoteConfigReady* CreateBoot() {
    return engine::GameObject::Create("Boot")->AddComponent<WaitForRemoteConfigReady>();
  }
  bool MainLoaded() {
    engine::Scene* s = engine::SceneManager::GetSceneByName("main");
    return s && s->isLoaded();
  }
  // Returns the whole file as text, or an empty string when it cannot be opened.
  std::string AnalyticsLog() {
    std::ifstream in(Yorl::TjManager::AnalyticsLogPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  int mainLoads = 0;
  std::filesystem::path dir_;
  engine::EventToken loadsToken_ = 0;
};

TEST_F(BootTest, ReadyNoticeBeforeTheBootSubscribedStillLoadsMainOnce) {
  VrkCore::settings().remoteConfigDelay = 0.0f;
  VrkCore::Setup();
  Step(3);
  // Confirms the precondition: the notice has to be out before the boot exists, or the test would
  // cover the ordinary order instead.
  ASSERT_TRUE(RemoteConfigHelper::OnRemoteReady.raised());

  CreateBoot();
  EXPECT_NE(AnalyticsLog().find("\"name\":\"app_loading_show\""), std::string::npos);
  Step(5);
  EXPECT_TRUE(MainLoaded());
  EXPECT_EQ(mainLoads, 1);
  EXPECT_FALSE(scene()->isLoaded()) << "single mode ends the boot scene";
}

// `delay` against `timeout` decides the case: 0.2 falls within the limit of 1.0, while 1.5 comes
// after it.
struct NoticeCase {
  const char* name;
  float delay;
  float timeout;
};
// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }


class BootNoticeTest : public BootTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(BootNoticeTest, LoadsMainOnceWhateverTheNoticeSays) {
  VrkCore::settings().remoteConfigDelay = GetParam().delay;
  VrkCore::settings().remoteConfigTimeout = GetParam().timeout;
  // Lets values that arrive after the timeout raise a further notice, which the third case needs.
  // These settings are made before Setup so that it starts with them.
  VrkCore::settings().reportLateValues = true;
  VrkCore::Setup();
  CreateBoot();
  // Runs well past the latest delay of 1.5 seconds, so a second load would have been counted.
  StepSeconds(4.0);
  EXPECT_TRUE(MainLoaded());
  EXPECT_EQ(mainLoads, 1);
}

// The lambda turns the case name into the test's suffix; GoogleTest requires these to be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, BootNoticeTest,
                         ::testing::Values(NoticeCase{"Ready", 0.2f, 1.0f}, NoticeCase{"TimedOut", -1.0f, 1.0f},
                                           NoticeCase{"TimedOutThenReady", 1.5f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A boot that outlives the load (kept across loads) still loads "main" once,
// however many notices follow.
TEST_F(BootTest, RepeatedNoticesLoadMainOnce) {
  WaitForRemoteConfigReady* boot = CreateBoot();
  // Without this the single-mode load would destroy the boot with its scene, and the later notices
  // would have no listener to test.
  engine::Object::DontDestroyOnLoad(boot->gameObject());
  // A notice carrying false requests the scene as well.
  RemoteConfigHelper::OnRemoteReady.Raise(false);
  EXPECT_TRUE(boot->mainSceneRequested());
  // No frame has run since the first notice, so this one arrives while the load is still pending;
  // the calls after the steps cover the time after it.
  RemoteConfigHelper::OnRemoteReady.Raise(true);
  Step(2);
  boot->LoadMainGameScene(true);
  RemoteConfigHelper::OnRemoteReady.Raise(true);
  Step(2);
  EXPECT_TRUE(MainLoaded());
  EXPECT_EQ(mainLoads, 1);
}

// SetUp has reset the SDK and nothing here sets it up, so the boot must do so itself; the first
// two checks run before any frame.
TEST_F(BootTest, BootWithoutTheSdkSetUpSetsItUpRatherThanWaitForever) {
  CreateBoot();
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "The publisher SDK was not set up before the boot"));
  EXPECT_TRUE(VrkCore::isSetUp());
  StepSeconds(2.0);
  EXPECT_EQ(mainLoads, 1);
  EXPECT_TRUE(Logged(engine::LogLevel::Info, "loading scene: main"));
}

// `mode` and `flag` are the inputs, `quiet` the expected outcome.
struct LogCase {
  const char* name;
  engine::ApplicationInstallMode mode;
  bool flag;
  bool quiet;
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }


class MainLogTest : public BootTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(MainLogTest, QuietsTheLogOnlyInStoreInstallsWithTheFlag) {
  engine::Application::set_installMode(GetParam().mode);
  engine::GameObject* go = engine::GameObject::Create("Main");
  // Keeps Main from starting until its flag is set; the log level is chosen on activation.
  go->SetActive(false);
  go->AddComponent<Main>()->onlyWarningsAndErrorLogOnAppStore = GetParam().flag;
  go->SetActive(true);
  // Drops start-up messages, so that only the one logged next is examined.
  engine::Log::ClearCaptured();
  engine::Debug::Log("plain message");
  EXPECT_EQ(Logged(engine::LogLevel::Info, "plain message"), !GetParam().quiet);
  EXPECT_EQ(engine::Log::MinimumLevel(), GetParam().quiet ? engine::LogLevel::Warning : engine::LogLevel::Info);
}

// Quiet needs both conditions, so the other two cases each leave out one of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainLogTest,
    ::testing::Values(LogCase{"StoreWithFlag", engine::ApplicationInstallMode::Store, true, true},
                      LogCase{"StoreWithoutFlag", engine::ApplicationInstallMode::Store, false, false},
                      LogCase{"DeveloperWithFlag", engine::ApplicationInstallMode::DeveloperBuild, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootTest, MainPreparesTheApplication) {
  // Three frames add 1.2345 seconds. Counted from zero that is 1234.5 milliseconds, which
  // truncates to 1234, so a seed rounded up to 1235 would not match.
  StepFrames(3, 0.4115);  // some real time since start
  // Read before Main is activated, with no frame in between, so it is the time Main seeds from.
  const double realtime = engine::Time::realtimeSinceStartupAsDouble();
  engine::GameObject* go = engine::GameObject::Create("Main");
  go->SetActive(false);
  Main* main = go->AddComponent<Main>();
  main->targetFPS = 30;
  main->backgroundLoadingPriority = ThreadPriority::Low;
  go->SetActive(true);
  // This has to be the first draw after activation. Seeding again below and drawing from the same
  // range then repeats it only if the seed was the same.
  const int drawn = engine::Random::Range(0, 1 << 30);

  EXPECT_TRUE(VrkCore::isSetUp());
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  EXPECT_EQ(Main::currentBackgroundLoadingPriority, ThreadPriority::Low);
  EXPECT_TRUE(go->scene()->isPersistent()) << "a root Main is kept across loads";
  engine::Random::InitState(static_cast<int>(std::trunc(realtime * 1000.0)));
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), drawn) << "seeded with the milliseconds since start";
}

TEST_F(BootTest, MainUnderAParentStaysInItsScene) {
  engine::GameObject* parent = engine::GameObject::Create("Parent");
  engine::GameObject* child = engine::GameObject::Create("Main");
  // The parent is set before Main is added, because Main starts at once on an active object and
  // only a root is kept across loads.
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Main>();
  EXPECT_FALSE(child->scene()->isPersistent());
  // Nothing was assigned to the component, so these are its default values.
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(Main::currentBackgroundLoadingPriority, ThreadPriority::High);
}

// A do-nothing ad service.
class FakeAdHandler : public AdHandler {
  ENGINE_COMPONENT(FakeAdHandler)
 public:
  void InterstitialOpportunity(const std::string&) override {}
  bool canPlayRewardedAd(bool) override { return false; }
  bool wasInterstitialActive() override { return false; }
  bool wasRewardedAdActive() override { return false; }
  // Reports failure before returning and does not touch the success callback; `onFailure` must
  // hold a function, since calling an empty std::function throws.
  void PlayRewardedAd(const std::string&, std::function<void()>, std::function<void(const std::string&)> onFailure) override {
    onFailure("none");
  }
};

// The newer handler wins: the older one is destroyed, an error is logged and `inst` moves to the
// new one, all before the next frame.
TEST_F(BootTest, SecondAdHandlerReplacesTheFirst) {
  // Held as a Ref rather than a plain pointer, so that it tests false once the object is
  // destroyed.
  engine::Ref<AdHandler> first(engine::GameObject::Create("Ads")->AddComponent<FakeAdHandler>());
  EXPECT_EQ(AdHandler::inst.get(), first.get());
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
  AdHandler* second = engine::GameObject::Create("Ads2")->AddComponent<FakeAdHandler>();
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Multiple AdHandler in the scene"));
  EXPECT_FALSE(first);
  EXPECT_EQ(AdHandler::inst.get(), second);
}

}  // namespace
