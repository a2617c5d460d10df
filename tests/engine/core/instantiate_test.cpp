/*
 * Checks that Instantiate copies a whole tree of objects with their components, then wakes the
 * copy before returning it. References that point inside the copied tree are redirected to the
 * copies, and those that point outside keep their target. Further tests cover templates, inactive
 * originals and the choice between local and world pose under a parent.
 */
#include <gtest/gtest.h>

#include "recorder.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

// Holds references inside and outside its own tree.
class Linker : public Behaviour {
  ENGINE_COMPONENT(Linker)

 public:
  Ref<GameObject> child;
  Ref<Linker> sibling;
  Ref<GameObject> outside;
  std::vector<Ref<Transform>> list;
  int value = 0;
  // Awake stores value here, so 7 shows that the fields were copied before Awake ran, 0 that they
  // were copied too late, and -1 that Awake did not run.
  int awakeValue = -1;
  void Awake() override { awakeValue = value; }
};

using Instantiation = testing_support::TestWorld;

TEST_F(Instantiation, CopiesTheTreeAndRewiresInnerReferences) {
  GameObject* outside = GameObject::Create("outside");
  GameObject* root = GameObject::Create("root");
  GameObject* kid = GameObject::Create("kid");
  kid->transform()->SetParent(root->transform());
  kid->transform()->set_localPosition({1, 2, 3});
  kid->set_layer(5);
  kid->set_tag("Player");
  auto* a = root->AddComponent<Linker>();
  auto* b = kid->AddComponent<Linker>();
  a->child = kid;
  a->sibling = b;
  a->outside = outside;
  // One entry inside the tree and one outside, so rewiring has to be decided for each element and
  // not for the list as a whole.
  a->list = {kid->transform(), outside->transform()};
  a->value = 7;

  GameObject* copy = Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "root(Clone)");
  ASSERT_EQ(copy->transform()->childCount(), 1);
  GameObject* kidCopy = copy->transform()->GetChild(0)->gameObject();
  // Only the root of the copy gets the "(Clone)" suffix; children keep their names.
  EXPECT_EQ(kidCopy->name(), "kid");
  EXPECT_EQ(kidCopy->layer(), 5);
  EXPECT_EQ(kidCopy->tag(), "Player");
  EXPECT_EQ(kidCopy->transform()->localPosition(), Vector3(1, 2, 3));
  auto* ac = copy->GetComponent<Linker>();
  EXPECT_EQ(ac->value, 7);
  EXPECT_EQ(ac->awakeValue, 7);  // fields are in place before Awake
  EXPECT_EQ(ac->child.get(), kidCopy);
  EXPECT_EQ(ac->sibling.get(), kidCopy->GetComponent<Linker>());
  EXPECT_EQ(ac->outside.get(), outside);
  EXPECT_EQ(ac->list[0].get(), kidCopy->transform());
  EXPECT_EQ(ac->list[1].get(), outside->transform());
  // The original is untouched.
  EXPECT_EQ(a->child.get(), kid);
}

TEST_F(Instantiation, RunsAwakeAndEnableBeforeReturningAndCopiesTemplatesIntoTheScene) {
  GameObject* tpl = GameObject::CreateTemplate("tpl");
  core_tests::AddRecorder(tpl, "t");
  core_tests::Journal().clear();
  GameObject* copy = Instantiate(tpl, Vector3(0, 5, 0), Quat::Identity());
  EXPECT_EQ(copy->scene(), scene());
  EXPECT_EQ(copy->transform()->position(), Vector3(0, 5, 0));
  // Start is missing because no frame has run since the copy was made.
  EXPECT_EQ(core_tests::Journal(), (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
}

TEST_F(Instantiation, InactiveOriginalGivesAnInactiveCopyThatWaits) {
  GameObject* root = GameObject::Create("root");
  root->SetActive(false);
  core_tests::AddRecorder(root, "r");
  core_tests::Journal().clear();
  GameObject* copy = Instantiate(root);
  EXPECT_FALSE(copy->activeSelf());
  // Awake and OnEnable are held back while the copy is inactive.
  EXPECT_TRUE(core_tests::Journal().empty());
}

TEST_F(Instantiation, UnderAParentKeepsLocalOrWorldPose) {
  GameObject* parent = GameObject::Create("p");
  parent->transform()->set_position({10, 0, 0});
  GameObject* original = GameObject::Create("o");
  original->transform()->set_position({1, 0, 0});
  GameObject* local = Instantiate(original, parent->transform(), false);
  // With false the local position (1, 0, 0) is kept under a parent at x = 10, which gives world x
  // = 11. With true the world position is kept instead, so x stays 1.
  EXPECT_EQ(local->transform()->position(), Vector3(11, 0, 0));
  GameObject* world = Instantiate(original, parent->transform(), true);
  EXPECT_EQ(world->transform()->position(), Vector3(1, 0, 0));
  // Passing a component returns a component too, and it belongs to the copy, not to the original.
  auto* copyOfComponent = Instantiate(original->transform());
  EXPECT_NE(copyOfComponent, original->transform());
}

}  // namespace
