// SceneLoader: additive loads and unloads as routines, the list of loaded
// names that refuses double loads, unloads one at a time, the busy count and
// its balance when routines are stopped half-way.
#include "game/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/data/scene_manager.h"
#include "engine/data/type_registry.h"
#include "testing/test_world.h"

namespace {

// Counts its own callbacks, to see when a scene's objects are switched off.
class Probe : public engine::Behaviour {
  ENGINE_COMPONENT(Probe)
 public:
  // Static, so the count is shared by all Probes and outlives a test; SetUp sets it back to 0
  // before each one.
  static inline int disabled = 0;
  void OnDisable() override { ++disabled; }
};

class SceneLoaderTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::TypeRegistry::RegisterComponent<Probe>();
    Probe::disabled = 0;
    // The running test's name is part of the folder name, so tests run side by side in separate
    // processes do not overwrite or delete each other's scene files.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("scene_loader_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "Scenes");
    // Every scene file gets the same content: a Root with one Probe and a plain Child. One scene
    // switched off therefore adds exactly 1 to Probe::disabled.
    for (const char* name : {"level_a", "level_b", "env"}) {
      std::ofstream(dir_ / "Scenes" / (std::string(name) + ".json"))
          << R"({"objects": [{"name": "Root", "components": [{"type": "Probe"}],
                 "children": [{"name": "Child"}]}]})";
    }
    engine::Application::set_streamingAssetsPath(dir_.string());
    loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
    // The handler captures this fixture, while OnBusy is static and outlives it. The token is kept
    // so that TearDown can take the handler out again.
    busyToken_ = SceneLoader::OnBusy.Add([this](int count) { busy.push_back(count); });
  }
  void TearDown() override {
    // The handler goes first, so nothing reported while the world is torn down is written into
    // busy. The folder is deleted last, once no scene of this test is in use.
    SceneLoader::OnBusy.Remove(busyToken_);
    engine::Application::set_streamingAssetsPath("");
    TestWorld::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // Asks the scene manager, not the loader. The loader's isSceneLoaded only tells whether a name
  // is on its list, which is true from the request on, so the tests need this second view to see
  // whether the scene is really there. An unknown name gives null and so false.
  bool Loaded(const std::string& name) {
    engine::Scene* s = engine::SceneManager::GetSceneByName(name);
    return s && s->isLoaded();
  }

  // Loads a scene and waits until its routine is done.
  void LoadAndWait(const std::string& name) {
    bool done = false;
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(loader->LoadScene(name, false, [&] { done = true; }));
    ASSERT_TRUE(StepUntil([&] { return done; }, 20));
  }

  SceneLoader* loader = nullptr;
  std::vector<int> busy;
  std::filesystem::path dir_;
  engine::EventToken busyToken_ = 0;
};

// The parameter is the value given to asyncLoading, so the same order of events is demanded of
// both ways of loading.
class SceneLoaderLoadTest : public SceneLoaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SceneLoaderLoadTest, LoadsAdditivelyAndReportsInOrder) {
  loader->asyncLoading = GetParam();
  loader->verbose = true;
  std::vector<std::string> order;
  auto loadedToken = SceneLoader::OnSceneLoaded.Add([&] { order.push_back("OnSceneLoaded"); });
  SceneLoader::OnBusy.Add([&](int count) { order.push_back("busy " + std::to_string(count)); }, loader);

  ASSERT_TRUE(loader->LoadScene("level_a", true, [&] { order.push_back("OnComplete"); }));
  // Checked before any frame is stepped: the name is taken inside the LoadScene call itself, which
  // is what lets a second request be refused while the first still runs.
  EXPECT_TRUE(loader->isSceneLoaded("level_a")) << "listed from the start of the load";
  EXPECT_TRUE(loader->isBusy());
  EXPECT_TRUE(Logged(engine::LogLevel::Info, "Loading scene by name: level_a"));

  ASSERT_TRUE(StepUntil([&] { return order.size() == 4; }, 20));
  // The count is back at 0 before the callbacks run, so a callback that asks for the busy state
  // finds the loader idle. The caller's own callback comes before the event for everyone.
  EXPECT_EQ(order, (std::vector<std::string>{"busy 1", "busy 0", "OnComplete", "OnSceneLoaded"}));
  EXPECT_TRUE(Loaded("level_a"));
  EXPECT_TRUE(Loaded("Test")) << "additive: the other scenes stay";
  // LoadScene was given true as its second argument here. The missing-scene test passes true as
  // well and expects the active scene to stay Test.
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "level_a");
  EXPECT_EQ(loader->GetBusyCount(), 0);
  EXPECT_EQ(loader->GetLoadedScenes(), std::vector<std::string>{"level_a"});
  SceneLoader::OnSceneLoaded.Remove(loadedToken);
}

INSTANTIATE_TEST_SUITE_P(SyncAndAsync, SceneLoaderLoadTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Async" : "Sync"; });

TEST_F(SceneLoaderTest, DoubleLoadIsRefusedUntilTheUnloadStarts) {
  int loads = 0;
  // Counts the loads that the scene manager reports, independently of what LoadScene returns, so a
  // refused request that loaded the scene anyway would show.
  auto token = engine::SceneManager::sceneLoaded.Add([&](engine::Scene*, engine::LoadSceneMode) { ++loads; });
  ASSERT_TRUE(loader->LoadScene("level_a"));
  EXPECT_FALSE(loader->LoadScene("level_a"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "A scene named: level_a is already loaded"));
  Step(5);
  // The first refusal came while the load was under way, this one comes after five frames; both
  // leave loads at 1.
  EXPECT_FALSE(loader->LoadScene("level_a"));
  EXPECT_EQ(loads, 1);

  // UnloadScene frees the name at once, without a frame in between. A new request is therefore
  // accepted while the old scene's unload has only been asked for, and loads reaching 2 shows that
  // the scene was loaded afresh.
  ASSERT_TRUE(loader->UnloadScene("level_a"));
  EXPECT_FALSE(loader->isSceneLoaded("level_a"));
  bool reloaded = false;
  EXPECT_TRUE(loader->LoadScene("level_a", false, [&] { reloaded = true; }));
  ASSERT_TRUE(StepUntil([&] { return reloaded; }, 20));
  EXPECT_TRUE(Loaded("level_a"));
  EXPECT_EQ(loads, 2);
  engine::SceneManager::sceneLoaded.Remove(token);
}

TEST_F(SceneLoaderTest, UnloadOfAnUnlistedNameCompletesAtOnceWithFalse) {
  LoadAndWait("level_a");
  // Three ways of not being on the list: an empty name, a scene whose file exists but was never
  // loaded, and the test's own scene, which is loaded but not through this loader.
  for (const std::string name : {"", "level_b", "Test"}) {
    SCOPED_TRACE(name);
    int completed = 0;
    // The refusal still runs the callback, once and before the call returns, so a caller that
    // waits for it does not hang.
    EXPECT_FALSE(loader->UnloadScene(name, [&] { ++completed; }));
    EXPECT_EQ(completed, 1);
  }
  EXPECT_TRUE(Loaded("Test")) << "scenes loaded by other means are not the loader's to unload";
  EXPECT_FALSE(loader->isBusy());
}

TEST_F(SceneLoaderTest, TwoUnloadsInOneFrameRunOneAfterTheOther) {
  LoadAndWait("level_a");
  LoadAndWait("level_b");
  // The two loads above have reported their own counts; after this, busy holds only what the
  // unloads report.
  busy.clear();
  loader->verbose = true;
  std::vector<std::string> done;
  ASSERT_TRUE(loader->UnloadScene("level_a", [&] { done.push_back("level_a"); }));
  ASSERT_TRUE(loader->UnloadScene("level_b", [&] { done.push_back("level_b"); }));
  EXPECT_TRUE(Logged(engine::LogLevel::Info, "Unloading scene: level_b"));
  // No frame has passed and each scene holds one Probe, so 2 means that both UnloadScene calls
  // switched their objects off directly, although the second unload still has to wait its turn.
  EXPECT_EQ(Probe::disabled, 2) << "both scenes' objects are switched off at once";
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("level_b")->GetRootGameObjects()[0]->activeSelf());
  EXPECT_EQ(loader->GetBusyCount(), 2);

  // -1 stands for "not gone yet". Frames are counted from 1, so the later check for a value above
  // 0 proves that the disappearance was seen inside the loop.
  int aGoneAt = -1, bGoneAt = -1;
  for (int frame = 1; done.size() < 2 && frame <= 30; ++frame) {
    // Asked before every step until both callbacks have run: there must be no gap between the two
    // unloads in which the loader claims to be done.
    EXPECT_TRUE(loader->isUnloadingScene()) << "frame " << frame;
    Step();
    if (aGoneAt < 0 && !Loaded("level_a")) aGoneAt = frame;
    if (bGoneAt < 0 && !Loaded("level_b")) bGoneAt = frame;
  }
  ASSERT_GT(aGoneAt, 0);
  EXPECT_GT(bGoneAt, aGoneAt) << "the second unload waits for the first";
  EXPECT_EQ(done, (std::vector<std::string>{"level_a", "level_b"}));
  EXPECT_FALSE(loader->isUnloadingScene());
  EXPECT_FALSE(Loaded("level_a"));
  EXPECT_FALSE(Loaded("level_b"));
  EXPECT_TRUE(loader->GetLoadedScenes().empty());
  EXPECT_EQ(loader->GetBusyCount(), 0);
  EXPECT_EQ(busy.back(), 0);
}

// With fasterLoading a load goes ahead while an unload runs and waits for
// it afterwards; without, it waits before loading.
TEST_F(SceneLoaderTest, FasterLoadingDecidesWhenALoadWaitsForUnloads) {
  for (bool faster : {true, false}) {
    SCOPED_TRACE(faster ? "faster" : "not faster");
    loader->fasterLoading = faster;
    LoadAndWait("level_a");
    bool unloaded = false, loaded = false, loadedWhileUnloading = false;
    loader->UnloadScene("level_a", [&] { unloaded = true; });
    // The callback checks the order in both modes. Only the moment at which level_b itself appears
    // may differ, never that its completion follows the unload of level_a.
    loader->LoadScene("level_b", false, [&] {
      loaded = true;
      EXPECT_TRUE(unloaded) << "a load completes only once the unloads are done";
    });
    for (int frame = 0; !loaded && frame < 30; ++frame) {
      // Sampled at the start of each frame. With fasterLoading at least one sample must find
      // level_b loaded during the unload; without it, not a single one may.
      if (Loaded("level_b") && loader->isUnloadingScene()) loadedWhileUnloading = true;
      Step();
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(loadedWhileUnloading, faster);
    // Clears the scene away so that the second pass of the loop can load and unload the same names
    // again.
    loader->UnloadScene("level_b");
    Step(5);
  }
}

TEST_F(SceneLoaderTest, BusyCountNeverGoesBelowZero) {
  loader->AddBusy(2);
  loader->AddBusy(-1);
  EXPECT_TRUE(loader->isBusy());
  loader->AddBusy(-1);
  // Going 2, 1, 0 is a balanced use; only a step below 0 is an error.
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
  loader->AddBusy(-1);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Programming error, busy count mismatch"));
  EXPECT_EQ(loader->GetBusyCount(), 0);
  // The refused call still reports, which gives the second 0: 2, then 1, then 0, then 0 again
  // instead of -1.
  EXPECT_EQ(busy, (std::vector<int>{2, 1, 0, 0}));
}

// A loader switched off half-way stops its routines; what they took is given
// back, so the game is not left busy and the name can be loaded again.
TEST_F(SceneLoaderTest, StoppedRoutinesGiveBackWhatTheyTook) {
  // Makes the load below queue behind the unload. It then holds a busy count and the name level_b
  // without having asked for the scene, which is the state this test wants to interrupt.
  loader->fasterLoading = false;
  LoadAndWait("level_a");
  busy.clear();
  loader->UnloadScene("level_a");
  loader->LoadScene("level_b");  // waits for the unload before asking for the scene
  EXPECT_EQ(loader->GetBusyCount(), 2);
  EXPECT_TRUE(loader->isUnloadingScene());

  loader->gameObject()->SetActive(false);
  // No frame is stepped after SetActive(false), so both counts have to be returned within that
  // call, not by a later update.
  EXPECT_EQ(loader->GetBusyCount(), 0);
  EXPECT_EQ(busy.back(), 0);
  EXPECT_FALSE(loader->isUnloadingScene());
  EXPECT_FALSE(loader->isSceneLoaded("level_b")) << "never asked for, so the name is free again";
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);

  loader->gameObject()->SetActive(true);
  Step(3);
  bool done = false;
  // With fasterLoading off a load waits for running unloads. If the stopped unload were still
  // counted as running, this one would never complete.
  EXPECT_TRUE(loader->LoadScene("level_b", false, [&] { done = true; }));
  ASSERT_TRUE(StepUntil([&] { return done; }, 20)) << "no unload left hanging";
  EXPECT_TRUE(Loaded("level_b"));
  EXPECT_EQ(loader->GetBusyCount(), 0);
}

TEST_F(SceneLoaderTest, MissingSceneCompletesAndFreesItsName) {
  bool done = false;
  // The request is accepted, since the failure shows only while loading. The caller learns of it
  // through the log alone; the callback comes as for a good load.
  EXPECT_TRUE(loader->LoadScene("nowhere", true, [&] { done = true; }));
  ASSERT_TRUE(StepUntil([&] { return done; }, 20));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "nowhere"));
  EXPECT_FALSE(loader->isSceneLoaded("nowhere"));
  EXPECT_EQ(loader->GetBusyCount(), 0);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Test");
}

TEST_F(SceneLoaderTest, IgnoreBusyAndNoBusyLeaveTheCountAlone) {
  bool loaded = false, unloaded = false;
  // The last argument, true, keeps the load out of the busy count; UnloadScene has the same switch
  // as its third argument.
  loader->LoadScene("level_a", false, [&] { loaded = true; }, true);
  ASSERT_TRUE(StepUntil([&] { return loaded; }, 20));
  loader->UnloadScene("level_a", [&] { unloaded = true; }, true);
  ASSERT_TRUE(StepUntil([&] { return unloaded; }, 20));
  // Not even a 1 followed by a 0 may be reported, so the list has to be empty rather than end in
  // 0.
  EXPECT_TRUE(busy.empty());
}

TEST_F(SceneLoaderTest, SecondLoaderReplacesTheFirstAndBothSurviveLoads) {
  EXPECT_EQ(SceneLoader::inst.get(), loader);
  EXPECT_TRUE(loader->gameObject()->scene()->isPersistent());
  // A Ref turns false when its object is destroyed, so it can still be asked afterwards. The plain
  // pointer loader is not to be used once the second loader exists.
  engine::Ref<SceneLoader> first(loader);
  auto* second = engine::GameObject::Create("Loader2")->AddComponent<SceneLoader>();
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Multiple SceneLoaders found"));
  EXPECT_FALSE(first) << "the older one is destroyed at once";
  EXPECT_EQ(SceneLoader::inst.get(), second);
}

TEST_F(SceneLoaderTest, WhileQuittingNothingStarts) {
  loader->verbose = true;
  world().SendApplicationQuit();
  EXPECT_TRUE(loader->quitting);
  bool called = false;
  // A load refused because of quitting returns true but never calls back, while the unload below
  // returns true and calls back at once, without a frame.
  EXPECT_TRUE(loader->LoadScene("level_a", false, [&] { called = true; }));
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "Quitting app, ignoring scene load: level_a"));
  Step(5);
  EXPECT_FALSE(called);
  EXPECT_FALSE(Loaded("level_a"));
  EXPECT_FALSE(loader->isSceneLoaded("level_a"));
  EXPECT_TRUE(loader->UnloadScene("level_a", [&] { called = true; }));
  EXPECT_TRUE(called);
  EXPECT_TRUE(busy.empty());
}

}  // namespace
