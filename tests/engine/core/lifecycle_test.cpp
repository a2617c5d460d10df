/*
 * Checks which callbacks a behaviour receives, in what order, and how activation, enabling,
 * templates, searches and scene unloading affect them. Recorders write label and callback name to
 * a shared journal, and each test compares that journal after an action or a frame. Take empties
 * the journal as it reads it, so every comparison covers only what happened since the one before.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "recorder.h"
#include "testing/test_world.h"

using namespace engine;
using core_tests::Journal;
using core_tests::Recorder;

namespace {

class Lifecycle : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Journal().clear();
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Journal());
    return out;
  }
};

// Names the callbacks in the journal and the label is set after Awake, so a
// recorder made with a label set in its constructor is needed for Awake.
class Labelled : public Recorder {
  ENGINE_COMPONENT(Labelled)

 public:
  explicit Labelled(std::string l = "x") { label = std::move(l); }
};

TEST_F(Lifecycle, AddComponentRunsAwakeAndEnableBeforeReturning) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Labelled>("a");
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Step();  // 1/60 s: less than one physics step of 0.02 s
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, OrderWithinAFrameFollowsCreationOrder) {
  // The step equals the frame time, so the first frame holds exactly one physics step and
  // FixedUpdate shows up in the journal.
  Time::set_fixedDeltaTime(1.0f / 60.0f);
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Labelled>("a");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Labelled>("b");
  Take();
  Step();
  // Frames run phase by phase, not object by object: both Starts come before the first
  // FixedUpdate, and so on.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                              "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstUpdate) {
  Time::set_fixedDeltaTime(0.0f);
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Labelled>("a");
  Take();
  Step(2);
  // The second frame adds Update and LateUpdate but no second Start.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectsCreatedInactiveAwakeAtFirstActivation) {
  Time::set_fixedDeltaTime(0.0f);
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Labelled>("a");
  EXPECT_TRUE(Take().empty());
  Step();
  EXPECT_TRUE(Take().empty());
  go->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  // Awake belongs to the first activation only, so switching off and on again gives just OnDisable
  // and OnEnable.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildBehaviours) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Labelled>("c");
  Take();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is untouched; only its effective state follows the parent.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable"}));
  Step();
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnEnable"}));
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoUpdatesAndStartsWhenEnabled) {
  Time::set_fixedDeltaTime(0.0f);
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Labelled>("a");
  // Disabled before any frame has run, so Start is still owed and comes in the first frame after
  // enabling.
  r->set_enabled(false);
  Take();
  Step();
  EXPECT_TRUE(Take().empty());
  r->set_enabled(true);
  Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, TemplatesGetNoCallbacksAndAreNotFound) {
  GameObject* t = GameObject::CreateTemplate("tpl");
  t->AddComponent<Labelled>("t");
  Step();
  EXPECT_TRUE(Take().empty());
  // Passing true includes inactive objects, yet the template is still left out.
  EXPECT_TRUE(FindObjectsOfType<Recorder>(true).empty());
  EXPECT_EQ(GameObject::Find("tpl"), nullptr);
}

TEST_F(Lifecycle, SearchesFollowSceneThenHierarchyThenComponentOrder) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* a1 = GameObject::Create("a1");
  a1->transform()->SetParent(a->transform());
  // Components are added in the order b, a1, a, unlike the order expected below, so a search that
  // followed component creation would fail.
  auto* rb = b->AddComponent<Labelled>("b");
  auto* ra1 = a1->AddComponent<Labelled>("a1");
  auto* ra = a->AddComponent<Labelled>("a");
  auto* ra2 = a->AddComponent<Labelled>("a2");
  a1->SetActive(false);
  EXPECT_EQ(FindObjectsOfType<Recorder>(false), (std::vector<Recorder*>{ra, ra2, rb}));
  // Root a comes first with its two components in the order they were added, then its child a1,
  // then root b.
  EXPECT_EQ(FindObjectsOfType<Recorder>(true), (std::vector<Recorder*>{ra, ra2, ra1, rb}));
  EXPECT_EQ(a->GetComponentInChildren<Labelled>(true), ra);
  EXPECT_EQ(a->GetComponentsInChildren<Recorder>(false).size(), 2u);
  // The search starts at the object itself, so it returns a1's own recorder and not one of its
  // parent's.
  EXPECT_EQ(a1->GetComponentInParent<Recorder>(true), ra1);
  EXPECT_EQ(GameObject::Find("a1"), nullptr);  // inactive
  EXPECT_EQ(GameObject::Find("b"), b);
  // Unlike GameObject::Find, a lookup through the parent's transform also finds inactive children.
  EXPECT_EQ(a->transform()->Find("a1"), a1->transform());
}

TEST_F(Lifecycle, PersistentObjectsSurviveUnloadingTheirScene) {
  GameObject* keep = GameObject::Create("keep");
  GameObject* gone = GameObject::Create("gone");
  Object::DontDestroyOnLoad(keep);
  Ref<GameObject> goneRef = gone;
  EXPECT_TRUE(keep->scene()->isPersistent());
  // The kept object has moved to the persistent scene, so this unload does not reach it. The other
  // object is gone as soon as the call returns, without a Step.
  world().UnloadScene(scene());
  EXPECT_FALSE(goneRef);
  EXPECT_FALSE(keep->destroyed());
  EXPECT_EQ(GameObject::Find("keep"), keep);
}

}  // namespace
