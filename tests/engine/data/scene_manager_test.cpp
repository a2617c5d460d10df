/*
 * Exercises SceneManager through scene files in a data folder: single and additive loads, loads
 * and unloads spread over frames, refusals, scenes supplied by a registered source and the build
 * list. Two records carry the checks: the journal, to which the Probe components add their
 * callbacks, and the list of events, which the fixture fills from sceneLoaded and sceneUnloaded.
 * An asynchronous request does its work when Step() runs a frame, so the tests look at the state
 * before and after a step. Failed loads are expected to leave the scenes already loaded as they
 * were.
 */
#include "engine/data/scene_manager.h"

#include <gtest/gtest.h>

#include "data_test_support.h"
#include "engine/core/world.h"

using namespace engine;

namespace data_tests {
namespace {

// The labels are the names that show up in the journal. A1 sits below A, so a, a1, b is the order
// of a walk that visits a parent before its children.
const char* const kLevel = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "fields": {"label": "a"}}],
   "children": [{"name": "A1", "components": [{"type": "Probe", "fields": {"label": "a1"}}]}]},
  {"name": "B", "components": [{"type": "Probe", "fields": {"label": "b"}}]}
]})";

const char* const kOther = R"({"objects": [{"name": "C", "components": [{"type": "Probe", "fields": {"label": "c"}}]}]})";

// Starts loads from a routine and notes what it saw.
class Loader : public Behaviour {
  ENGINE_COMPONENT(Loader)

 public:
  std::string scene = "level";
  LoadSceneMode mode = LoadSceneMode::Single;
  AsyncOperationPtr op;
  // Not owned, and used without a check, so it has to be set before LoadCR starts.
  std::vector<std::string>* journal = nullptr;

  // The operation is kept in a member so that the test can watch it while the routine is waiting.
  // The look for "A" after the wait tells whether the new scene was there by the time the routine
  // went on.
  Routine LoadCR() {
    op = SceneManager::LoadSceneAsync(scene, mode);
    journal->push_back("requested");
    co_await op;
    journal->push_back(std::string("resumed, A ") + (GameObject::Find("A") ? "found" : "missing"));
  }
};

// Puts two scene files in place and notes each load and unload as a line of text, so that a test
// can compare the whole sequence at once.
class SceneManagement : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    WriteData("Scenes/level.json", kLevel);
    WriteData("Scenes/other.json", kOther);
    // Both handlers hold this fixture, while the events belong to SceneManager and live on after
    // it. The tokens are kept so that TearDown can take the handlers off again; otherwise a later
    // test would call into a destroyed fixture.
    loadedToken_ = SceneManager::sceneLoaded.Add([this](Scene* s, LoadSceneMode m) {
      events.push_back("loaded " + s->name() + (m == LoadSceneMode::Single ? " single" : " additive"));
    });
    unloadedToken_ = SceneManager::sceneUnloaded.Add([this](Scene* s) { events.push_back("unloaded " + s->name()); });
  }
  void TearDown() override {
    SceneManager::sceneLoaded.Remove(loadedToken_);
    SceneManager::sceneUnloaded.Remove(unloadedToken_);
    DataTest::TearDown();
  }
  std::vector<std::string> events;

 private:
  EventToken loadedToken_ = 0, unloadedToken_ = 0;
};

TEST_F(SceneManagement, SingleLoadReplacesTheScenesAndWakesInFileOrder) {
  auto* old = GameObject::Create("Old")->AddComponent<Probe>();
  old->label = "old";
  GameObject* kept = GameObject::Create("Kept");
  kept->AddComponent<Probe>()->label = "kept";
  Object::DontDestroyOnLoad(kept);
  Scene* extra = world().CreateScene("Extra");
  // Drops whatever the setup above has journaled, so the list below holds just the effects of the
  // load.
  Journal().clear();

  Scene* level = SceneManager::LoadScene("level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->name(), "level");
  EXPECT_EQ(level->path(), "Scenes/level.json");
  EXPECT_EQ(SceneManager::GetActiveScene(), level);
  // Kept lives on, but the place where it is held doesn't count as a loaded scene.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_FALSE(scene()->isLoaded());
  EXPECT_FALSE(extra->isLoaded());
  EXPECT_TRUE(kept->activeInHierarchy());
  // The old scene's objects are disabled and destroyed before the first object of the new one
  // wakes. Nothing from "kept" appears, as it wasn't touched.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"old.OnDisable", "old.OnDestroy", "a.Awake", "a.OnEnable",
                                                 "a1.Awake", "a1.OnEnable", "b.Awake", "b.OnEnable"}));
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded Test", "unloaded Extra", "loaded level single"}));
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(SceneManagement, AdditiveLoadKeepsTheScenesAndTheActiveScene) {
  Scene* level = SceneManager::LoadScene("level", LoadSceneMode::Additive);
  Scene* other = SceneManager::LoadScene("other", LoadSceneMode::Additive);
  ASSERT_NE(level, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(scene()->isLoaded());
  EXPECT_EQ(SceneManager::GetActiveScene(), scene());
  ASSERT_EQ(SceneManager::sceneCount(), 3);
  // Scenes are numbered in the order of loading, with the fixture's own at 0. An index past the
  // end gives null.
  EXPECT_EQ(SceneManager::GetSceneAt(1), level);
  EXPECT_EQ(SceneManager::GetSceneAt(2), other);
  EXPECT_EQ(SceneManager::GetSceneAt(3), nullptr);
  EXPECT_EQ(SceneManager::GetSceneByName("other"), other);
  std::vector<std::string> labels;
  for (Probe* p : FindObjectsOfType<Probe>()) labels.push_back(p->label);
  // The search goes scene by scene and, within a scene, in file order.
  EXPECT_EQ(labels, (std::vector<std::string>{"a", "a1", "b", "c"}));
  EXPECT_EQ(events, (std::vector<std::string>{"loaded level additive", "loaded other additive"}));
  EXPECT_TRUE(SceneManager::SetActiveScene(other));
  // The active scene is the one that receives newly created objects.
  EXPECT_EQ(GameObject::Create("new")->scene(), other);
}

TEST_F(SceneManagement, AsyncLoadAwaitedFromARoutine) {
  GameObject* host = GameObject::Create("Host");
  // A single load removes the scene that Host was created in. Without this the loader would go
  // with it, and its routine would never get past the wait.
  Object::DontDestroyOnLoad(host);
  auto* loader = host->AddComponent<Loader>();
  loader->journal = &Journal();
  Journal().clear();
  // Runs the routine at once up to its first wait, which is why the operation can be looked at in
  // the next line.
  loader->StartCoroutine(loader->LoadCR());
  ASSERT_NE(loader->op, nullptr);
  int notices = 0;
  loader->op->OnCompleted([&](AsyncOperation*) { ++notices; });
  EXPECT_FALSE(loader->op->isDone());
  EXPECT_FLOAT_EQ(loader->op->progress(), 0.0f);
  EXPECT_EQ(SceneManager::GetSceneByName("level"), nullptr);

  // One frame does it all: the scene loads and wakes, its components start, the notice goes out
  // and the routine goes on.
  Step();
  EXPECT_TRUE(loader->op->isDone());
  EXPECT_FLOAT_EQ(loader->op->progress(), 1.0f);
  EXPECT_EQ(notices, 1);
  ASSERT_NE(SceneManager::GetSceneByName("level"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "level");
  // The scene woke, then the routine went on in the same frame.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"requested", "a.Awake", "a.OnEnable", "a1.Awake", "a1.OnEnable",
                                                 "b.Awake", "b.OnEnable", "a.Start", "a1.Start", "b.Start",
                                                 "resumed, A found"}));
  // Further frames must not send the completion notice a second time.
  Step(2);
  EXPECT_EQ(notices, 1);
}

// Loads finish in the order they were asked for. The first is held at 0.9, and the second has to
// wait behind it although its own activation is allowed. Once the first is let go, a single step
// completes both, in order.
TEST_F(SceneManagement, HeldActivationStopsAtNinetyPercentAndLaterLoadsWait) {
  AsyncOperationPtr first = SceneManager::LoadSceneAsync("level", LoadSceneMode::Additive);
  AsyncOperationPtr second = SceneManager::LoadSceneAsync("other", LoadSceneMode::Additive);
  ASSERT_TRUE(first && second);
  first->allowSceneActivation = false;
  Step(3);
  EXPECT_FLOAT_EQ(first->progress(), 0.9f);
  EXPECT_FALSE(first->isDone());
  EXPECT_FALSE(second->isDone());
  // Just the fixture's scene: a load that is held doesn't show up among the scenes.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  first->allowSceneActivation = true;
  Step();
  EXPECT_TRUE(first->isDone());
  EXPECT_TRUE(second->isDone());
  EXPECT_EQ(events, (std::vector<std::string>{"loaded level additive", "loaded other additive"}));
}

// Unloading has two stages. The request disables the objects straight away, parents first, while
// the scene still counts as loaded; the next step destroys them, children before their parent, and
// then reports the scene as unloaded.
TEST_F(SceneManagement, UnloadSwitchesObjectsOffAtOnce) {
  Scene* level = SceneManager::LoadScene("level", LoadSceneMode::Additive);
  ASSERT_NE(level, nullptr);
  // Lets the Start callbacks run now, so that they don't turn up in the journal during the unload.
  Step();
  Journal().clear();
  GameObject* a1 = GameObject::Find("A/A1");
  ASSERT_NE(a1, nullptr);
  // Still valid to test after the object has gone, which the raw pointer a1 is not.
  Ref<GameObject> handle = a1;

  AsyncOperationPtr op = SceneManager::UnloadSceneAsync("level");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnDisable", "a1.OnDisable", "b.OnDisable"}));
  EXPECT_FALSE(a1->activeInHierarchy());
  EXPECT_TRUE(level->isLoaded());
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::UnloadSceneAsync(level), op);  // asked again: the same operation

  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(level->isLoaded());
  EXPECT_FALSE(handle);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnDisable", "a1.OnDisable", "b.OnDisable", "a1.OnDestroy",
                                                 "a.OnDestroy", "b.OnDestroy"}));
  EXPECT_EQ(events, (std::vector<std::string>{"loaded level additive", "unloaded level"}));
  EXPECT_EQ(SceneManager::GetSceneByName("level"), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

TEST_F(SceneManagement, UnloadRefusals) {
  EXPECT_EQ(SceneManager::UnloadSceneAsync("nowhere"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "can't unload 'nowhere'"));
  // The scene that holds objects kept across loads is off limits, even when it's passed directly.
  EXPECT_EQ(SceneManager::UnloadSceneAsync(world().persistentScene()), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "kept across loads can't be unloaded"));
  EXPECT_TRUE(scene()->isLoaded());
}

TEST_F(SceneManagement, MissingAndMalformedScenesLeaveTheLoadedScenesAlone) {
  auto* p = GameObject::Create("Stay")->AddComponent<Probe>();
  // The list and the outer object are never closed, so the file is found but can't be parsed.
  WriteData("Scenes/broken.json", R"({"objects": [{"name": "X"})");

  EXPECT_EQ(SceneManager::LoadScene("nope"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "SceneManager: no scene named 'nope'")) << CapturedText();
  EXPECT_EQ(SceneManager::LoadSceneAsync("nope"), nullptr);
  // Followed as a path this would reach an existing file, so the null shows that names leading out
  // of the folder are turned down.
  EXPECT_EQ(SceneManager::LoadScene("../Scenes/level"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "'../Scenes/level' is not a scene name"));

  Log::ClearCaptured();
  EXPECT_EQ(SceneManager::LoadScene("broken"), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "broken.json: malformed JSON")) << CapturedText();

  Log::ClearCaptured();
  // A name that doesn't exist gives no operation at all, but a broken file is noticed only while
  // loading. The caller therefore gets an operation that finishes as done without having brought
  // in a scene.
  AsyncOperationPtr op = SceneManager::LoadSceneAsync("broken");
  ASSERT_NE(op, nullptr);
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();

  EXPECT_TRUE(scene()->isLoaded());
  EXPECT_EQ(SceneManager::GetActiveScene(), scene());
  EXPECT_TRUE(p->isActiveAndEnabled());
  // Neither of the failed loads may have announced a load or an unload.
  EXPECT_TRUE(events.empty());
}

// Serves scenes from a map in memory and registers itself when it is made. The test below expects
// its scenes to be gone once it has been destroyed.
class MemorySource : public SceneSource {
 public:
  MemorySource() { SceneManager::AddSceneSource(this); }
  std::map<std::string, std::string> scenes;
  bool HasScene(std::string_view name) const override { return scenes.count(std::string(name)) != 0; }
  std::optional<std::vector<std::uint8_t>> ReadScene(std::string_view name) override {
    // Throws for an unknown name, so HasScene() must have said yes first.
    const std::string& text = scenes.at(std::string(name));
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }
  std::string ScenePath(std::string_view name) const override { return "memory/" + std::string(name) + ".json"; }
  // The bundle in which asset names without a bundle of their own are looked up for scenes from
  // this source.
  std::string BundleName() const override { return "memory"; }
};

TEST_F(SceneManagement, ScenesFromRegisteredSourcesComeFirst) {
  MemoryResolver assets;
  // Stored under the same name that the source gives as its bundle; otherwise the bare "gem" in
  // the shop scene wouldn't be found.
  assets.Put("memory", world().CreateAsset<Token>("gem"));
  {
    MemorySource source;
    source.scenes["shop"] = R"({"objects": [{"name": "Shop", "components": [
        {"type": "Probe", "fields": {"label": "shop", "token": {"name": "gem"}}}]}]})";
    // The same name as a file in the Scenes folder but with other contents, so that object C tells
    // which of the two was loaded.
    source.scenes["level"] = kOther;
    EXPECT_TRUE(SceneManager::SceneExists("shop"));
    Scene* shop = SceneManager::LoadScene("shop", LoadSceneMode::Additive);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->path(), "memory/shop.json");
    // A bare asset name points into the source's bundle.
    EXPECT_EQ(GameObject::Find("Shop")->GetComponent<Probe>()->token->name(), "gem");
    SceneManager::LoadScene("level", LoadSceneMode::Additive);
    EXPECT_NE(GameObject::Find("C"), nullptr);  // the source's "level", not the folder's
  }
  // The source went out of scope with the block above, so "shop" is unknown again and "level"
  // comes from the folder.
  EXPECT_FALSE(SceneManager::SceneExists("shop"));
  Scene* level = SceneManager::LoadScene("level", LoadSceneMode::Additive);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->path(), "Scenes/level.json");
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

// A build index is the position in list.json counted from 0, so "other" is 0 and "level" is 1. The
// number 5 lies past the two entries and gives null with an error.
TEST_F(SceneManagement, BuildListGivesBuildIndices) {
  WriteData("Scenes/list.json", R"({"scenes": ["other", "level"]})");
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
  EXPECT_EQ(SceneManager::GetBuildIndex("level"), 1);
  Scene* level = SceneManager::LoadScene(1);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->name(), "level");
  EXPECT_EQ(level->buildIndex(), 1);
  EXPECT_EQ(SceneManager::GetSceneByBuildIndex(1), level);
  EXPECT_EQ(SceneManager::LoadScene(5), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "no scene with build index 5"));
}

}  // namespace
}  // namespace data_tests
