/*
 * Feeds JSON text to SceneFile and checks the objects, components and references that come out,
 * the order in which they wake and the errors logged for bad input. References may point forwards,
 * backwards, into prefab instances or to assets, and they are expected to be in place before the
 * first Awake. A bad entry costs just that entry, while a file that can't be read as a scene loads
 * nothing. Prefabs load as sleeping templates, which instances copy and then change through
 * overrides. The last test writes a loaded scene out, reads it back and compares the two with
 * JsonNear.
 */
#include "engine/data/scene_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data_test_support.h"
#include "engine/core/world.h"
#include "engine/data/text_asset.h"

using namespace engine;

namespace data_tests {
namespace {

// Equal JSON, numbers within a small tolerance (rotations pass through Euler angles).
bool JsonNear(const Json& a, const Json& b) {
  // Tested before the types are compared, because the JSON library gives integers and floats
  // different types: 2 and 2.0 must count as equal here.
  if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-3;
  // Equal sizes are what make the one-way key check for objects below enough: if each key of a is
  // in b and the counts match, b has no extra key.
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!JsonNear(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !JsonNear(it.value(), b[it.key()])) return false;
    return true;
  }
  // Strings, booleans and nulls end up here and must match exactly.
  return a == b;
}

// Loads scene text straight from memory, without a file on disk. The name "level.json" given to
// the loader is just the label that the expected error messages begin with.
class SceneFiles : public DataTest {
 protected:
  // A null scene stands for the fixture's own scene, the one that Root() looks into.
  bool Load(const std::string& text, Scene* into = nullptr) {
    return SceneFile::LoadIntoScene(Bytes(text), "level.json", into ? into : scene());
  }
  GameObject* Root(int i) { return scene()->GetRootGameObjects().at(static_cast<std::size_t>(i)); }
};

// The ids are laid out to cover each direction of reference: the player's probe points forwards to
// a later root (4) and its component (5), down to its own child (3) and back to its own object
// (1), and the goal's probe points back to component 2. The goal's scale is a single number, which
// stands for all three axes. Hat has no id, as nothing refers to it.
const char* const kScene = R"({
  "objects": [
    {"id": 1, "name": "Player", "tag": "Player", "layer": 8,
     "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [
       {"type": "Probe", "id": 2, "fields": {"label": "player", "speed": 4.5,
                                            "target": {"id": 4}, "buddy": {"id": 5}, "other": {"id": 3},
                                            "list": [{"id": 1}, {"id": 4}, null]}}
     ],
     "children": [
       {"id": 3, "name": "Hand", "position": [0, 1, 0],
        "components": [{"type": "Probe", "fields": {"label": "hand"}}]},
       {"name": "Hat", "active": false}
     ]},
    {"id": 4, "name": "Goal", "scale": 0.5,
     "components": [
       {"type": "Probe", "id": 5, "enabled": false, "fields": {"label": "goal", "buddy": {"id": 2}}},
       {"type": "Tally", "fields": {"value": 12}}
     ]}
  ]
})";

TEST_F(SceneFiles, BuildsObjectsComponentsAndReferences) {
  ASSERT_TRUE(Load(kScene));
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  ASSERT_EQ(scene()->rootCount(), 2);
  GameObject* player = Root(0);
  GameObject* goal = Root(1);
  EXPECT_EQ(player->name(), "Player");
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(player->layer(), 8);
  EXPECT_EQ(player->transform()->localPosition(), Vector3(1, 2, 3));
  // Checked as an angle with a tolerance, since building a rotation from degrees brings in
  // rounding.
  EXPECT_LT(Quat::Angle(player->transform()->localRotation(), Quat::Euler(0, 90, 0)), 1e-3f);
  EXPECT_EQ(player->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(goal->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));
  ASSERT_EQ(player->transform()->childCount(), 2);
  GameObject* hand = player->transform()->GetChild(0)->gameObject();
  GameObject* hat = player->transform()->GetChild(1)->gameObject();
  EXPECT_EQ(hand->name(), "Hand");
  // Only Hat was written as inactive; its sibling Hand must not be affected.
  EXPECT_FALSE(hat->activeSelf());
  EXPECT_TRUE(hand->activeInHierarchy());
  EXPECT_EQ(hand->scene(), scene());

  auto* p = player->GetComponent<Probe>();
  auto* g = goal->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 4.5f);
  EXPECT_EQ(p->target.get(), goal->transform());  // an object id given to a Transform field
  EXPECT_EQ(p->buddy.get(), g);                   // a component id
  EXPECT_EQ(p->other.get(), hand);
  // A null in a list keeps its place as an empty handle, so the list has 3 entries and not 2.
  ASSERT_EQ(p->list.size(), 3u);
  EXPECT_EQ(p->list[0].get(), player);
  EXPECT_EQ(p->list[1].get(), goal);
  EXPECT_FALSE(p->list[2]);
  EXPECT_EQ(g->buddy.get(), p);  // a reference backwards
  EXPECT_FALSE(g->enabled());
  EXPECT_EQ(goal->GetComponent<Tally>()->value, 12);
  // References are in place before the first callback: the player's target
  // is a later root.
  EXPECT_EQ(p->targetAtAwake, "Goal");
}

TEST_F(SceneFiles, WakesInFileOrder) {
  ASSERT_TRUE(Load(kScene));
  // Pre-order, components in listed order; the disabled goal probe wakes
  // but is not enabled.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"player.Awake", "player.OnEnable", "hand.Awake", "hand.OnEnable",
                                                 "goal.Awake"}));
  // Emptied so that the next check sees just what the step adds. The goal's probe is disabled and
  // so gets no Start.
  Journal().clear();
  Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"player.Start", "hand.Start"}));
  // The whole scene is there before the first creation callback.
  auto probes = engine::FindObjectsOfType<Probe>(true);
  // The player's, the hand's and the goal's probe; the disabled one is counted too. The first to
  // wake already saw 3, so no object was still to be built at that time.
  ASSERT_EQ(probes.size(), 3u);
  EXPECT_EQ(probes.front()->probesSeenAtAwake, 3u);
}

TEST_F(SceneFiles, UnknownComponentIsLeftOutAndTheRestLoads) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Jetpack", "fields": {"fuel": 3}},
                                 {"type": "Tally", "fields": {"value": 2}}]},
    {"name": "B"}
  ]})"));
  // One error for the component as a whole: its field "fuel" isn't reported as well.
  EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "level.json: object 'A': unknown component type 'Jetpack'")) << CapturedText();
  ASSERT_EQ(scene()->rootCount(), 2);
  EXPECT_EQ(Root(0)->GetComponent<Tally>()->value, 2);
}

// Speed comes after the bad reference in the file and is still set, so one field that fails
// doesn't end the reading of its component.
TEST_F(SceneFiles, DanglingIdLeavesTheHandleEmpty) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "fields": {"target": {"id": 99}, "speed": 3}}]}
  ]})"));
  EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "level.json: object 'A', component 'Probe', field 'target': dangling id '99'"))
      << CapturedText();
  auto* p = Root(0)->GetComponent<Probe>();
  EXPECT_FALSE(p->target);
  EXPECT_FLOAT_EQ(p->speed, 3.0f);
}

TEST_F(SceneFiles, ReferenceToAnIdOfTheWrongKindIsAnError) {
  // Ids can be strings as well as numbers. The id "t" belongs to a component listed after the one
  // that refers to it, so it can be resolved only once the whole object has been read.
  ASSERT_TRUE(Load(R"({"objects": [
    {"id": "plain", "name": "Plain"},
    {"name": "A", "components": [{"type": "Probe", "fields": {"buddy": {"id": "plain"}, "other": {"id": "t"}}},
                                 {"type": "Tally", "id": "t"}]}
  ]})"));
  EXPECT_TRUE(Logged(LogLevel::Error, "field 'buddy': id 'plain' is a GameObject 'Plain' with no Probe"))
      << CapturedText();
  auto* p = Root(1)->GetComponent<Probe>();
  EXPECT_FALSE(p->buddy);
  EXPECT_EQ(p->other.get(), Root(1));  // a component id given to a GameObject field: its object
}

TEST_F(SceneFiles, WrongFieldTypeNamesFileObjectAndField) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Root", "children": [{"name": "Kid", "components": [
      {"type": "Probe", "fields": {"speed": "fast", "label": "kid"}}]}]}
  ]})"));
  EXPECT_EQ(Count(LogLevel::Error), 1);
  // The object is named by its path from the root, which tells apart objects that share a name at
  // different places in the tree.
  EXPECT_TRUE(Logged(LogLevel::Error, "level.json: object 'Root/Kid', component 'Probe', field 'speed': expected a number"))
      << CapturedText();
  auto* p = Root(0)->transform()->GetChild(0)->GetComponent<Probe>();
  // The refused value leaves the field at 1, as if the file hadn't named it, while the label
  // beside it is still read.
  EXPECT_FLOAT_EQ(p->speed, 1.0f);
  EXPECT_EQ(p->label, "kid");
}

// Each bad file gives exactly one error naming the file, and loads nothing.
TEST_F(SceneFiles, MalformedFilesGiveOneErrorAndLoadNothing) {
  // Very deep nesting, here never closed and further down properly closed, has to end in an
  // ordinary error and not in an exhausted call stack.
  const std::string deep(100000, '[');
  // The cases cover an empty file, text cut short, text after the end, a root that isn't an
  // object, "objects" that isn't a list, a missing "objects" key, bytes that aren't UTF-8, extreme
  // nesting and binary data.
  const std::vector<std::string> files = {
      "",
      "{\"objects\": [",
      "{\"objects\": [{\"name\": \"A\"}]} trailing",
      "[1, 2, 3]",
      "{\"objects\": {\"name\": \"A\"}}",
      "{\"things\": []}",
      std::string("{\"objects\": [{\"name\": \"\xff\xfe\"}]}"),
      deep,
      std::string(200000, '[') + std::string(200000, ']'),
      "\x89PNG\r\n\x1a\n\0\0\0",
  };
  for (const std::string& text : files) {
    // Cut to 40 characters, as the nested cases run to as many as 400000 and would flood a failure
    // message.
    SCOPED_TRACE(text.substr(0, 40));
    // The log goes on through the loop, so it's cleared to count the errors of one file at a time.
    Log::ClearCaptured();
    EXPECT_FALSE(Load(text));
    EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, "level.json: ")) << CapturedText();
    // The same scene is used for each file, so one object left behind would show up in the
    // following rounds as well.
    EXPECT_EQ(scene()->rootCount(), 0);
  }
}

// The five errors are the entry 5, the layer 99, the active flag given as text, the component
// without a type and the component that is a bare string. Layer and active fall back to 0 and
// true. The unknown key "colour" is a warning and isn't among the five.
TEST_F(SceneFiles, BadEntriesInsideAGoodFileAreSkipped) {
  ASSERT_TRUE(Load(R"({"objects": [
    5,
    {"name": "Good", "layer": 99, "active": "yes", "components": [{"fields": {}}, "Probe"],
     "children": [{"name": "Kid"}], "colour": "red"}
  ]})"));
  ASSERT_EQ(scene()->rootCount(), 1);
  GameObject* good = Root(0);
  EXPECT_EQ(good->layer(), 0);
  EXPECT_TRUE(good->activeSelf());
  EXPECT_EQ(good->transform()->childCount(), 1);
  EXPECT_EQ(Count(LogLevel::Error), 5) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Warning, "unknown key 'colour'")) << CapturedText();
}

TEST_F(SceneFiles, TreesDeeperThanTheLimitAreCutWithOneError) {
  std::string text = R"({"objects": [)";
  // Each object adds two levels of JSON, its own braces and its children list, so the text is 2002
  // levels deep with the outer pair. The parser must accept that much for the limit on objects to
  // be the one that is tested.
  for (int i = 0; i < 1000; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < 1000; ++i) text += "]}";
  text += "]}";
  ASSERT_TRUE(Load(text));
  // The cut is reported where it happens and not once for each of the objects lost below it.
  EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText().substr(0, 500);
  EXPECT_TRUE(Logged(LogLevel::Error, "objects nested too deeply"));
  int depth = 0;
  // Counts the steps down from the root: 256 steps mean that 257 of the 1000 objects were kept,
  // the root included.
  for (Transform* t = Root(0)->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
  EXPECT_EQ(depth, 256);
}

// Covers an asset found in a bundle, a name that the bundle lacks, and a resource that exists but
// has the wrong type. The two failures give one error each, and the type the field wanted stands
// in brackets at the end of the message.
TEST_F(SceneFiles, AssetReferencesByBundleAndByResource) {
  MemoryResolver bundle;
  Token* coin = world().CreateAsset<Token>("coin");
  bundle.Put("shared", coin);
  WriteData("Resources/texts/hello.txt", "hi");
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "fields": {
        "token": {"bundle": "shared", "name": "coin"},
        "other": {"bundle": "shared", "name": "nothing"}}}]},
    {"name": "B", "components": [{"type": "Probe", "fields": {"token": {"resource": "texts/hello"}}}]}
  ]})"));
  auto* a = Root(0)->GetComponent<Probe>();
  EXPECT_EQ(a->token.get(), coin);
  EXPECT_FALSE(a->other);
  EXPECT_TRUE(Logged(LogLevel::Error, "field 'other': missing asset 'nothing' in bundle 'shared' (a GameObject)"))
      << CapturedText();
  // A text asset is not a Token: the field stays empty and says so.
  EXPECT_FALSE(Root(1)->GetComponent<Probe>()->token);
  EXPECT_TRUE(Logged(LogLevel::Error, "field 'token': missing resource 'texts/hello' (a Token)")) << CapturedText();
  EXPECT_EQ(Count(LogLevel::Error), 2);
}

// A prefab file has one "root" where a scene has a list of "objects". Hat points down to Brim,
// once as an object and once as a transform, and Brim's probe points back up to Hat's, so a copy
// with references still tied to the template would be noticed. The two Tally components give
// overrides something to choose between by index.
const char* const kHatPrefab = R"({"root":
  {"name": "Hat", "id": 1, "components": [
     {"type": "Probe", "id": 2, "fields": {"label": "hat", "speed": 2, "other": {"id": 3}, "target": {"id": 3}}},
     {"type": "Tally", "fields": {"value": 1}},
     {"type": "Tally", "fields": {"value": 2}}],
   "children": [
     {"name": "Brim", "id": 3, "position": [0, 0.1, 0],
      "components": [{"type": "Probe", "fields": {"label": "brim", "buddy": {"id": 2}}}]}]}
})";

TEST_F(SceneFiles, PrefabLoadsAsASleepingTemplate) {
  GameObject* hat = SceneFile::LoadPrefab(Bytes(kHatPrefab), "hat.prefab.json");
  ASSERT_NE(hat, nullptr);
  EXPECT_TRUE(hat->isTemplate());
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(FindObjectOfType<Probe>(true), nullptr);  // searches skip templates
  auto* p = hat->GetComponent<Probe>();
  GameObject* brim = hat->transform()->GetChild(0)->gameObject();
  // References inside the template are already joined up, although nothing in it has woken.
  EXPECT_EQ(p->other.get(), brim);
  EXPECT_EQ(brim->GetComponent<Probe>()->buddy.get(), p);
}

// Instantiate copies a loaded prefab and rewires the references inside it.
TEST_F(SceneFiles, InstantiateRewiresReferencesOfALoadedPrefab) {
  GameObject* hat = SceneFile::LoadPrefab(Bytes(kHatPrefab), "hat.prefab.json");
  ASSERT_NE(hat, nullptr);
  GameObject* copy = Instantiate(hat);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->scene(), scene());
  auto* p = copy->GetComponent<Probe>();
  GameObject* brim = copy->transform()->GetChild(0)->gameObject();
  // These must be the copy's own Brim and Probe; a plain copy of the fields would still point into
  // the template.
  EXPECT_EQ(p->other.get(), brim);
  EXPECT_EQ(p->target.get(), brim->transform());
  EXPECT_EQ(brim->GetComponent<Probe>()->buddy.get(), p);
  // Noted by the probe during Awake, so the references were rewired before the callbacks ran.
  EXPECT_EQ(p->targetAtAwake, "Brim");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"hat.Awake", "hat.OnEnable", "brim.Awake", "brim.OnEnable"}));
}

// An override without a path applies to the instance's root, and a path leads to an object below
// it. With a type it changes a component, where the index counts from 0 among those of the same
// type; without one it changes the object itself. Overrides can also hand out ids, which lets the
// rest of the scene refer to parts of the instance. The prefab may be given as an object with
// "resource" or as a bare path.
TEST_F(SceneFiles, PrefabInstancesWithOverrides) {
  WriteData("Resources/Prefabs/hat.json", kHatPrefab);
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Shelf", "id": "shelf", "children": [
      {"prefab": {"resource": "Prefabs/hat"}, "name": "Red hat", "id": "red", "position": [5, 0, 0],
       "overrides": [
         {"type": "Probe", "fields": {"label": "red", "speed": 7, "token": null}},
         {"type": "Tally", "index": 1, "fields": {"value": 20}},
         {"path": "Brim", "name": "Wide brim", "scale": [2, 1, 2], "id": "brim"},
         {"path": "Brim", "type": "Probe", "id": "brimProbe", "fields": {"label": "redbrim", "other": {"id": "shelf"}}}
       ],
       "components": [{"type": "Tally", "fields": {"value": 3}}],
       "children": [{"name": "Feather"}]}
    ]},
    {"prefab": "Prefabs/hat", "active": false},
    {"name": "Fan", "components": [{"type": "Probe", "fields": {"label": "fan",
        "other": {"id": "brim"}, "buddy": {"id": "brimProbe"}, "target": {"id": "red"}}}]}
  ]})"));
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  ASSERT_EQ(scene()->rootCount(), 3);
  GameObject* red = Root(0)->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(red->name(), "Red hat");
  EXPECT_EQ(red->transform()->localPosition(), Vector3(5, 0, 0));
  auto* p = red->GetComponent<Probe>();
  EXPECT_EQ(p->label, "red");
  EXPECT_FLOAT_EQ(p->speed, 7.0f);
  auto tallies = red->GetComponents<Tally>();
  // The prefab brings 1 and 2. Index 1 picks the second, so 2 becomes 20, and the component listed
  // by the instance is added at the end: 1, 20, 3.
  ASSERT_EQ(tallies.size(), 3u);
  EXPECT_EQ(tallies[0]->value, 1);
  EXPECT_EQ(tallies[1]->value, 20);
  EXPECT_EQ(tallies[2]->value, 3);  // added by the instance
  ASSERT_EQ(red->transform()->childCount(), 2);
  GameObject* brim = red->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(brim->name(), "Wide brim");
  EXPECT_EQ(brim->transform()->localScale(), Vector3(2, 1, 2));
  EXPECT_EQ(brim->transform()->localPosition(), Vector3(0, 0.1f, 0));  // from the prefab
  // The id "shelf" lies outside the prefab, so values in overrides are resolved against the ids of
  // the whole scene.
  EXPECT_EQ(brim->GetComponent<Probe>()->other.get(), Root(0));
  // The prefab's own references point into this instance.
  EXPECT_EQ(p->other.get(), brim);
  EXPECT_EQ(brim->GetComponent<Probe>()->buddy.get(), p);
  EXPECT_EQ(red->transform()->GetChild(1)->gameObject()->name(), "Feather");

  // The second instance of the same prefab shows that the first one's overrides didn't reach the
  // template. It is inactive, so no "hat" entries appear in the journal below.
  GameObject* plain = Root(1);
  EXPECT_EQ(plain->name(), "Hat");
  EXPECT_FALSE(plain->activeSelf());
  EXPECT_EQ(plain->GetComponent<Probe>()->label, "hat");

  auto* fan = Root(2)->GetComponent<Probe>();
  // Fan is a separate root and reaches the instance's insides through the ids given by the
  // overrides.
  EXPECT_EQ(fan->other.get(), brim);
  EXPECT_EQ(fan->buddy.get(), brim->GetComponent<Probe>());
  EXPECT_EQ(fan->target.get(), red->transform());

  // The template itself never woke; the instances did, in file order.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"red.Awake", "red.OnEnable", "redbrim.Awake", "redbrim.OnEnable",
                                                 "fan.Awake", "fan.OnEnable"}));
}

// Fields merge one by one, but a list is replaced as a whole. The speed from the first override
// stays; the list from the second takes the place of the first, which gives 2 entries, B then A,
// and not 3.
TEST_F(SceneFiles, OverridesOfOneComponentMergeLaterOnesWinning) {
  WriteData("Resources/Prefabs/hat.json", kHatPrefab);
  ASSERT_TRUE(Load(R"({"objects": [
    {"id": "a", "name": "A"}, {"id": "b", "name": "B"},
    {"prefab": "Prefabs/hat", "overrides": [
      {"type": "Probe", "fields": {"speed": 3, "list": [{"id": "a"}]}},
      {"type": "Probe", "fields": {"list": [{"id": "b"}, {"id": "a"}]}}
    ]}
  ]})"));
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  auto* p = Root(2)->GetComponent<Probe>();
  EXPECT_FLOAT_EQ(p->speed, 3.0f);
  ASSERT_EQ(p->list.size(), 2u);
  EXPECT_EQ(p->list[0].get(), Root(1));
  EXPECT_EQ(p->list[1].get(), Root(0));
}

TEST_F(SceneFiles, BadPrefabInstancesAndOverrides) {
  WriteData("Resources/Prefabs/hat.json", kHatPrefab);
  ASSERT_TRUE(Load(R"({"objects": [
    {"prefab": {"resource": "Prefabs/none"}, "name": "Ghost"},
    {"prefab": {"resource": "Prefabs/hat"}, "overrides": [
      {"path": "Crown", "name": "x"},
      {"type": "Tally", "index": 5, "fields": {"value": 1}},
      {"type": "Probe", "fields": {"speed": "slow"}}
    ]}
  ]})"));
  EXPECT_TRUE(Logged(LogLevel::Error, "object 'Ghost': missing prefab resource 'Prefabs/none'")) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "override: the prefab has no object 'Crown'")) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "component 'Tally': override: no such component")) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "object 'Hat', component 'Probe', field 'speed'")) << CapturedText();
  // One for each mistake: the missing prefab, the unknown path, the index past the two Tally
  // components and the wrong field type.
  EXPECT_EQ(Count(LogLevel::Error), 4);
  // Ghost is left out altogether, so the faulty but usable hat instance becomes root 0 and keeps
  // the prefab's speed of 2.
  ASSERT_EQ(scene()->rootCount(), 1);
  EXPECT_FLOAT_EQ(Root(0)->GetComponent<Probe>()->speed, 2.0f);
}

// A resolver that, like a bundle, builds prefabs from its files on demand.
class PrefabBundle : public AssetResolver {
 public:
  // Registered by address, so the object has to stay alive and in place while scenes that use it
  // are loading.
  PrefabBundle() { AssetResolvers::Add(this); }
  std::map<std::string, std::string> files;
  // Nothing is cached: each request builds the prefab anew. When that prefab names another one,
  // LoadPrefab comes back here before the first call has returned.
  Object* ResolveInBundle(std::string_view bundle, std::string_view name, const AssetQuery&) override {
    if (bundle != "loop") return nullptr;
    auto it = files.find(std::string(name));
    if (it == files.end()) return nullptr;
    std::vector<std::uint8_t> bytes(it->second.begin(), it->second.end());
    // The last argument names the bundle in which bare asset names are looked up; that's how
    // {"name": "b"} inside "a" finds its way back to this resolver.
    return SceneFile::LoadPrefab(bytes, "loop/" + it->first + ".json", "loop");
  }
};

// Prefab "a" holds "b" and "b" holds "a", so loading would go round for ever without a limit. It
// stops with one error, and the scene goes on to its next object.
TEST_F(SceneFiles, APrefabThatContainsItselfEndsWithOneError) {
  PrefabBundle bundle;
  bundle.files["a"] = R"({"root": {"name": "A", "children": [{"prefab": {"name": "b"}}]}})";
  bundle.files["b"] = R"({"root": {"name": "B", "children": [{"prefab": {"name": "a"}}]}})";
  ASSERT_TRUE(Load(R"({"objects": [{"prefab": {"bundle": "loop", "name": "a"}}, {"name": "After"}]})"));
  EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "prefabs nested more than 16 deep")) << CapturedText();
  // Taken from the end, because the test leaves open whether the looping instance leaves a root of
  // its own behind.
  EXPECT_EQ(Root(scene()->rootCount() - 1)->name(), "After");
}

TEST_F(SceneFiles, WrittenScenesReadBackTheSame) {
  MemoryResolver bundle;
  bundle.Put("shared", world().CreateAsset<Token>("coin"));
  std::string text = kScene;
  ASSERT_TRUE(Load(text));
  // The scene text has no asset reference, so one is added to have the writer turn a pointer back
  // into a bundle and a name.
  Root(1)->GetComponent<Probe>()->token = AssetResolvers::Resolve<Token>(AssetLocation{"shared", "coin", ""});
  Json written = SceneFile::WriteScene(*scene());
  Scene* again = world().CreateScene("Again");
  // The copy goes into a second scene while the first stays loaded, so a reference that led into
  // the wrong scene could be told apart.
  ASSERT_TRUE(SceneFile::LoadIntoScene(Bytes(JsonText(written, 2)), "again.json", again));
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  // Comparing two written forms also needs the ids chosen by the writer to agree for both scenes.
  EXPECT_TRUE(JsonNear(SceneFile::WriteScene(*again), written)) << JsonText(written, 2);
  GameObject* goal = again->GetRootGameObjects()[1];
  // Must be the goal of the new scene, not the one in the scene that was written.
  EXPECT_EQ(again->GetRootGameObjects()[0]->GetComponent<Probe>()->target.get(), goal->transform());
  EXPECT_EQ(goal->GetComponent<Probe>()->token->name(), "coin");
  EXPECT_EQ(written["objects"][1]["components"][0]["fields"]["token"], (Json{{"bundle", "shared"}, {"name", "coin"}}));
}

}  // namespace
}  // namespace data_tests
