// The helpers that search and change scene objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/data/json_io.h"
#include "engine/data/scene_file.h"
#include "engine/data/type_registry.h"
#include "support/helpers/helpers.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using Nivo::Helpers::Helpers;

// Builds small object trees in a test world and checks what the helpers find, move, copy and
// destroy in them. An empty component is the thing to search for, and a second one, with fields of
// several kinds, is the thing to copy. Results are compared by pointer and by position, so the
// order in which a test creates its scenes and objects is part of what it expects. Where a helper
// accepts null, the tests pass null too and expect a plain null result or no effect.
class Marker : public engine::Behaviour {
  ENGINE_COMPONENT(Marker)
};

// Both members are listed as fields, which lets a field-by-field copy of a component carry a whole
// vector of these records.
struct Entry {
  ENGINE_FIELDS(Entry, FIELD(label), FIELD(weight))

 public:
  std::string label;
  int weight = 0;
};

class Settings : public engine::Behaviour {
  ENGINE_COMPONENT(Settings)
  ENGINE_FIELDS(Settings, FIELD(speed), FIELD(title), FIELD(entries), FIELD(target), FIELD(offset))

 public:
  float speed = 1.0f;
  std::string title = "default";
  std::vector<Entry> entries;
  engine::Ref<GameObject> target;
  Vector3 offset{0.0f};
  // Missing from the field list above, so a copy made through the fields keeps its own 0 here even
  // when the source holds 9.
  int notAField = 0;
};

class SceneHelpersTest : public testing_support::TestWorld {
 protected:
  // Returns the new child so that calls can build deeper trees, such as Root, then a, then HAT.
  // The parent is dereferenced at once and must not be null.
  GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
};

TEST_F(SceneHelpersTest, FindComponentsSkipsTemplatesAndFilters) {
  engine::Scene* other = world().CreateScene("Other");
  GameObject* kept = GameObject::Create("kept");
  kept->AddComponent<Marker>();
  engine::Object::DontDestroyOnLoad(kept);
  GameObject* here = GameObject::Create("here");
  Marker* hereMarker = here->AddComponent<Marker>();
  GameObject* hidden = GameObject::Create("hidden");
  Marker* hiddenMarker = hidden->AddComponent<Marker>();
  hidden->SetActive(false);
  GameObject* there = GameObject::CreateIn(other, "there");
  Marker* thereMarker = there->AddComponent<Marker>();
  // A fifth Marker, on a template; the count of 4 below shows that the search leaves it out.
  GameObject::CreateTemplate("template")->AddComponent<Marker>();

  const std::vector<Marker*> all = Helpers::FindComponents<Marker>(false);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->gameObject(), kept);  // the kept-across-loads scene comes first
  EXPECT_EQ(all[1], hereMarker);
  EXPECT_EQ(all[2], hiddenMarker);
  EXPECT_EQ(all[3], thereMarker);
  // With true, inactive objects drop out: 4 less the one on "hidden" leaves 3.
  EXPECT_EQ(Helpers::FindComponents<Marker>(true).size(), 3u);
  EXPECT_EQ(Helpers::FindComponents<Marker>(false, "Other"), std::vector<Marker*>{thereMarker});
  // Two Markers are missing here for different reasons: "kept" moved out of "Test" when it was
  // marked to survive loads, and "hidden" is inactive.
  EXPECT_EQ(Helpers::FindComponents<Marker>(true, "Test"), std::vector<Marker*>{hereMarker});
  EXPECT_EQ(Helpers::FindComponent<Marker>(true)->gameObject(), kept);
  EXPECT_EQ(Helpers::FindComponent<Settings>(false), nullptr);

  EXPECT_TRUE(Helpers::isNonSceneObject(GameObject::CreateTemplate("t")));
  EXPECT_TRUE(Helpers::isNonSceneObject(nullptr));
  EXPECT_FALSE(Helpers::isNonSceneObject(kept));
  // A null list must be accepted; getting past these two calls is the whole check.
  Helpers::RemoveNonSceneObjects<Marker>(nullptr);
  Helpers::RemoveDisabledObjects<Marker>(nullptr);
}

// Objects marked not editable (8) or hide-and-don't-save (61) in a scene file
// are not part of the scene for the searches; other flags are; the flags are
// written back to the file.
TEST_F(SceneHelpersTest, HideFlagsFromTheSceneFileMarkNonSceneObjects) {
  // The flags are compared as whole values, not bit by bit: 9 is 8 + 1 and so contains 8, yet
  // "noEditHidden" is still found, while exactly 8 and exactly 61 are left out. 64 is one past the
  // allowed range.
  const std::string text = R"({"objects": [
    {"name": "plain", "components": [{"type": "Marker"}]},
    {"name": "noEdit", "hideFlags": 8, "components": [{"type": "Marker"}]},
    {"name": "hiddenKept", "hideFlags": 61, "components": [{"type": "Marker"}]},
    {"name": "noEditHidden", "hideFlags": 9, "components": [{"type": "Marker"}]},
    {"name": "keepAsset", "hideFlags": 32, "components": [{"type": "Marker"}]},
    {"name": "bad", "hideFlags": 64}
  ]})";
  // Must come before the load, because the file names the component by a string that is looked up
  // among the registered types.
  engine::TypeRegistry::RegisterComponent<Marker>();
  engine::Scene* level = world().CreateScene("Level");
  // The load succeeds even though "bad" has a flag out of range; that object's problem shows up
  // only as the logged error checked below.
  ASSERT_TRUE(engine::SceneFile::LoadIntoScene(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "level.json",
      level));
  std::vector<std::string> found;
  for (Marker* m : Helpers::FindComponents<Marker>(false, "Level")) found.push_back(m->gameObject()->name());
  EXPECT_EQ(found, (std::vector<std::string>{"plain", "noEditHidden", "keepAsset"}));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "\"hideFlags\" must be a whole number from 0 to 63"));
  const engine::Json written = engine::SceneFile::WriteScene(*level);
  // Index 2 is "hiddenKept", as objects are written in file order. An object without flags gets no
  // "hideFlags" entry at all.
  EXPECT_EQ(written["objects"][2]["hideFlags"], 61);
  EXPECT_FALSE(written["objects"][0].contains("hideFlags"));
}

TEST_F(SceneHelpersTest, HierarchySearches) {
  GameObject* root = GameObject::Create("Root");
  GameObject* a = Child(root, "a");
  GameObject* hat = Child(a, "HAT");
  GameObject* glasses = Child(root, "glasses");
  GameObject* off = Child(root, "off");
  off->SetActive(false);
  GameObject* deep = Child(off, "deep");
  deep->set_tag("Pickup");

  const std::vector<std::string> names = {"Glasses", "hat"};
  // Tree order decides, not the order of the names: the walk goes Root, a, HAT before it reaches
  // glasses, so "hat" wins although "Glasses" is listed first. Case is ignored.
  EXPECT_EQ(Helpers::FindInChildren(root->transform(), &names), hat->transform());
  const std::vector<std::string> rootName = {"ROOT"};
  // The starting transform is itself a candidate in this search.
  EXPECT_EQ(Helpers::FindInChildren(root->transform(), &rootName), root->transform());
  const std::vector<std::string> deepName = {"DEEP"};
  // "deep" sits under the inactive "off", so inactive branches are searched too.
  EXPECT_EQ(Helpers::FindInChildren(root->transform(), &deepName), deep->transform());
  EXPECT_EQ(Helpers::FindInChildren(root->transform(), nullptr), nullptr);
  EXPECT_EQ(Helpers::FindInChildren(nullptr, &names), nullptr);

  // Unlike FindInChildren, this search leaves out the starting transform and respects case. The
  // last argument chooses between direct children and the whole subtree.
  EXPECT_EQ(Helpers::FindChildNamed(root->transform(), "Root", true), nullptr);
  EXPECT_EQ(Helpers::FindChildNamed(root->transform(), "glasses", false), glasses->transform());
  EXPECT_EQ(Helpers::FindChildNamed(root->transform(), "Glasses", false), nullptr);
  EXPECT_EQ(Helpers::FindChildNamed(root->transform(), "deep", false), nullptr);
  EXPECT_EQ(Helpers::FindChildNamed(root->transform(), "deep", true), deep->transform());

  EXPECT_EQ(Helpers::FindChildWithTag(root->transform(), "Pickup", false), nullptr);
  EXPECT_EQ(Helpers::FindChildWithTag(root->transform(), "Pickup", true), deep);
  // The tag search does test the start object, so the root, which still has its default tag, is
  // returned without looking deeper.
  EXPECT_EQ(Helpers::FindChildWithTag(root->transform(), "Untagged", false), root);
  EXPECT_EQ(Helpers::FindChildWithTag(root->transform(), "", true), nullptr);

  EXPECT_TRUE(Helpers::HasOnlyUntaggedParents(hat->transform()));
  EXPECT_TRUE(Helpers::HasOnlyUntaggedParents(nullptr));
  a->set_tag("Shelf");
  EXPECT_FALSE(Helpers::HasOnlyUntaggedParents(hat->transform()));
  // Only ancestors count: "a" now has a tag of its own, but its parent is untagged, so the answer
  // for "a" stays true while the one for "hat" turned false.
  EXPECT_TRUE(Helpers::HasOnlyUntaggedParents(a->transform()));

  Helpers::SetLayerRecursive(root, 5);
  EXPECT_EQ(deep->layer(), 5);
  EXPECT_EQ(hat->layer(), 5);

  Helpers::DestroyAllChildren(root->transform());
  EXPECT_EQ(root->transform()->childCount(), 0);
  // The grandchild goes with its parent, and no frame is stepped first. The raw pointer is still
  // read here, so a destroyed object must stay readable for now.
  EXPECT_TRUE(hat->destroyed());
}

TEST_F(SceneHelpersTest, TeleportAndReset) {
  GameObject* target = GameObject::Create("target");
  target->transform()->set_position(Vector3(1, 2, 3));
  target->transform()->set_rotation(engine::Quat::Euler(0, 90, 0));
  target->transform()->set_localScale(Vector3(2, 2, 2));
  GameObject* source = GameObject::Create("source");
  // The offset is added in world units: (1, 2, 3) + (0, 1, 0) = (1, 3, 3). If the target's scale
  // of 2 applied to it, y would be 4.
  Helpers::Teleport(source->transform(), target->transform(), true, Vector3(0, 1, 0));
  EXPECT_EQ(source->transform()->parent(), target->transform());
  const Vector3 p = source->transform()->position();
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 3.0f, 1e-5f);
  EXPECT_NEAR(p.z, 3.0f, 1e-5f);
  EXPECT_NEAR(source->transform()->eulerAngles().y, 90.0f, 1e-3f);
  // The local scale was set to the target's before reparenting kept the world pose.
  EXPECT_NEAR(source->transform()->lossyScale().x, 2.0f, 1e-5f);
  Helpers::Teleport(nullptr, target->transform(), false);

  Helpers::Reset(source->transform());
  EXPECT_EQ(source->transform()->localPosition(), Vector3(0.0f));
  EXPECT_EQ(source->transform()->localScale(), Vector3(1.0f));
  // Reset clears the local values and leaves the parent alone, so the source now sits on the
  // target, at world x = 1.
  EXPECT_NEAR(source->transform()->position().x, 1.0f, 1e-5f);
}

TEST_F(SceneHelpersTest, CopyComponentCopiesFields) {
  GameObject* from = GameObject::Create("from");
  GameObject* to = GameObject::Create("to");
  Settings* original = from->AddComponent<Settings>();
  original->speed = 4.5f;
  original->title = "copied";
  original->entries = {{"x", 1}, {"y", 2}};
  original->target = to;
  original->offset = Vector3(1, 2, 3);
  original->notAField = 9;
  // The enabled state is not in the field list, yet the copy is expected to take it over.
  original->set_enabled(false);

  Settings* copy = Helpers::CopyComponent(original, to);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->gameObject(), to);
  EXPECT_EQ(copy->speed, 4.5f);
  EXPECT_EQ(copy->title, "copied");
  ASSERT_EQ(copy->entries.size(), 2u);
  EXPECT_EQ(copy->entries[1].label, "y");
  EXPECT_EQ(copy->entries[1].weight, 2);
  // The reference is copied as a reference: it points at the same object, not at a clone.
  EXPECT_EQ(copy->target.get(), to);
  EXPECT_EQ(copy->offset, Vector3(1, 2, 3));
  EXPECT_EQ(copy->notAField, 0);
  EXPECT_FALSE(copy->enabled());

  // A second copy reuses the component already there.
  original->speed = 7.0f;
  EXPECT_EQ(Helpers::CopyComponent(original, to), copy);
  EXPECT_EQ(copy->speed, 7.0f);
  EXPECT_EQ(to->GetComponents<Settings>().size(), 1u);

  // Registered types are made by their registered factory.
  engine::TypeRegistry::RegisterComponent<Settings>();
  GameObject* third = GameObject::Create("third");
  EXPECT_EQ(Helpers::CopyComponent(original, third)->speed, 7.0f);
  // The type is spelled out because it can't be deduced from nullptr.
  EXPECT_EQ(Helpers::CopyComponent<Settings>(nullptr, third), nullptr);
}

}  // namespace
