// Level data and items: override application and clone isolation, item
// naming, model instances and their bundle reference, portraits and notepads.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"
#include "game/image_item.h"
#include "game/instructions.h"
#include "game/level.h"
#include "game/manage_bundle.h"
#include "game/model_item.h"
#include "game/portrait.h"
#include "testing/test_world.h"
#include "game/flow_test_support.h"

using engine::LogLevel;
using engine::Ref;

namespace {

// Builds levels, overrides and items in a fresh test world and checks what the game code makes of
// them. MakeLevel fills a level with "old" values and MakeOverride an override with "new" ones, so
// after ApplyOverride the value of a field tells which side it came from. Tests that need a bundle
// write it as a file into the data folder renewed by SetUp; the code under test then opens it
// through ManageBundle, whose reference counts the tests read back. PortraitTest extends this
// fixture with scene objects for portraits.
class LevelTest : public testing_support::TestWorld {
 protected:
  // The game types are registered before a test body runs because some bundles name them as text:
  // CloneIsolatesTheBundleAsset loads JSON with "type": "Level" and "type": "ModelItem". The fresh
  // folder keeps bundles written by one test from being found by the next, which matters to the
  // tests that expect a bundle to be missing.
  void SetUp() override {
    TestWorld::SetUp();
    RegisterGameTypes();
    flow_test::UseFreshDataFolder();
  }

  // The asset name is the only input most tests need, because the short name, bundle path and
  // thumbnail path are worked out from it. The tests keep a bare pointer and delete nothing
  // themselves.
  ModelItem* Item(const std::string& name) {
    auto* item = world().CreateAsset<ModelItem>();
    item->set_name(name);
    return item;
  }
  BrushItem* Brush(const std::string& name) {
    auto* brush = world().CreateAsset<BrushItem>();
    brush->set_name(name);
    return brush;
  }

  // A level with one Head part holding a bit of everything.
  Level* MakeLevel() {
    auto* level = world().CreateAsset<Level>();
    level->set_name("level_a");
    level->request = "old request";
    level->customerResource = "old_customer";
    // A real portrait is set so that a cleared one can be told from one that was never there.
    level->portrait = world().CreateAsset<engine::Texture2D>(2, 2);
    // bodyPart is left at its default, which counts as Head: GetPart(BodyPart::Head) finds this
    // part, and the part in MakeOverride, which also leaves it unset, matches it.
    Level::PartInfo head;
    head.placeTitle = "old title";
    head.items = {Item("Old_Model")};
    head.secondaryPlaceTitle = "old secondary";
    head.secondaryItems = {Item("OldSecondary_Model")};
    head.brushes = {Brush("old_brush")};
    head.sculptZones = {{"old", engine::Vector3(1, 0, 0)}};
    head.visualMaskColor = engine::Color(0.1f, 0.2f, 0.3f, 1.0f);
    // The part itself is copied into the list, but the copy still refers to the same item and
    // brush objects.
    level->parts = {head};
    return level;
  }

  // An active override whose Head part holds new content in every group.
  Level::Override MakeOverride() {
    Level::Override o;
    o.active = true;
    o.request = "new request";
    o.todo = "todo_key";
    // Off by default here, because switching it on without a name would clear the level's portrait
    // in every case that uses this override.
    o.overridePortrait = false;
    Level::PartInfo head;
    head.placeTitle = "new title";
    head.items = {Item("New_Model")};
    // Set to true, against false in the level, so that the secondary-only case can show that this
    // flag travels with its own group and not with the other one.
    head.placeDisableAutoSkip = true;
    head.secondaryPlaceTitle = "new secondary";
    head.secondaryItems = {Item("NewSecondary_Model")};
    head.placeSecondaryDisableAutoSkip = true;
    head.brushes = {Brush("new_brush")};
    head.sculptZones = {{"new", engine::Vector3(0, 1, 0)}};
    head.visualMaskColor = engine::Color(0.9f, 0.8f, 0.7f, 1.0f);
    head.visualMaskCutoff = 0.5f;
    // No group flag is set here. The primary items are still applied, so overrideItems starts
    // switched on, while brushes and sculpt zones need their flags set by the test.
    o.parts = {head};
    return o;
  }
};

// --- ApplyOverride ---

struct OverrideCase {
  const char* name;
  // Edits a freshly made override before it is applied, so a row states only its difference from
  // MakeOverride.
  std::function<void(Level::Override&)> change;
  // Passed on as the second argument of ApplyOverride, where true applies an override even if it
  // is not active.
  bool force;
  // Receives the level after the call and the bundles that ApplyOverride returned.
  std::function<void(const Level&, const std::vector<engine::AssetBundle*>&)> check;
};

// Runs one table of independent cases. A new level and a new override are made for every row, so a
// change made by one row cannot reach the next.
TEST_F(LevelTest, ApplyOverrideFollowsItsFlags) {
  const std::vector<OverrideCase> cases = {
      {"inactive changes nothing", [](Level::Override& o) { o.active = false; }, false,
       [](const Level& l, const auto& opened) {
         // An inactive override stops before anything is opened or copied, so both the returned
         // list and the fields show it.
         EXPECT_TRUE(opened.empty());
         EXPECT_EQ(l.request, "old request");
         EXPECT_EQ(l.parts[0].placeTitle, "old title");
       }},
      {"inactive but forced applies", [](Level::Override& o) { o.active = false; }, true,
       [](const Level& l, const auto&) {
         // Force stands in for the missing active flag, and level-wide fields and part fields are
         // both taken.
         EXPECT_EQ(l.request, "new request");
         EXPECT_EQ(l.todo, "todo_key");
         EXPECT_EQ(l.parts[0].placeTitle, "new title");
       }},
      {"only the secondary group",
       [](Level::Override& o) {
         // The primary and secondary groups are switched separately. Each group is a title, an
         // item list and an auto-skip flag that move together, so here the first three checks see
         // old values and the last three see new ones.
         o.overrideItems = false;
         o.overrideSecondaryItems = true;
       },
       false,
       [](const Level& l, const auto&) {
         const auto& p = l.parts[0];
         EXPECT_EQ(p.placeTitle, "old title");
         EXPECT_EQ(p.items[0]->name(), "Old_Model");
         EXPECT_FALSE(p.placeDisableAutoSkip);
         EXPECT_EQ(p.secondaryPlaceTitle, "new secondary");
         EXPECT_EQ(p.secondaryItems[0]->name(), "NewSecondary_Model");
         EXPECT_TRUE(p.placeSecondaryDisableAutoSkip);
       }},
      {"brushes and zones stay without their flags", [](Level::Override&) {}, false,
       [](const Level& l, const auto&) {
         // The override does carry a new brush and a new zone; they are passed over because their
         // flags are off.
         EXPECT_EQ(l.parts[0].brushes[0]->name(), "old_brush");
         EXPECT_EQ(l.parts[0].sculptZones[0].tag, "old");
       }},
      {"brushes and zones with their flags",
       [](Level::Override& o) {
         o.overrideBrushes = true;
         o.overrideSculptZones = true;
       },
       false,
       [](const Level& l, const auto&) {
         EXPECT_EQ(l.parts[0].brushes[0]->name(), "new_brush");
         EXPECT_EQ(l.parts[0].sculptZones[0].tag, "new");
       }},
      {"portrait override with no name leaves no portrait", [](Level::Override& o) { o.overridePortrait = true; },
       false, [](const Level& l, const auto& opened) {
         // Switching the portrait override on means the level's own portrait is given up, even
         // when there is nothing to put in its place. With no name, no bundle is opened either.
         EXPECT_FALSE(l.portrait);
         EXPECT_TRUE(opened.empty());
       }},
      {"scales only with their flags",
       [](Level::Override& o) {
         // One flag, overrideMoldingScale, covers both moldingScale and moldingStrengthScale. The
         // brush scale of 3 is ignored because its own flag was not set.
         o.paintBrushScale = 3;
         o.moldingScale = 4;
         o.moldingStrengthScale = 5;
         o.overrideMoldingScale = true;
       },
       false,
       [](const Level& l, const auto&) {
         // MakeLevel never sets this scale, so 1 is the level's default value.
         EXPECT_EQ(l.paintBrushScale, 1.0f);
         EXPECT_EQ(l.moldingScale, 4.0f);
         EXPECT_EQ(l.moldingStrengthScale, 5.0f);
       }},
      {"customer trimmed and lower-cased", [](Level::Override& o) { o.customerResource = "  Big_Bob "; }, false,
       [](const Level& l, const auto&) { EXPECT_EQ(l.customerResource, "big_bob"); }},
      {"an empty customer keeps the level's", [](Level::Override& o) { o.customerResource = ""; }, false,
       [](const Level& l, const auto&) { EXPECT_EQ(l.customerResource, "old_customer"); }},
      {"an unmatched override part is ignored",
       [](Level::Override& o) { o.parts[0].bodyPart = static_cast<BodyPart>(7); }, false,
       [](const Level& l, const auto&) {
         // The override's only part now has body part 7, which no part of the level has. The Head
         // part therefore keeps both its title and its mask colour.
         EXPECT_EQ(l.parts[0].placeTitle, "old title");
         EXPECT_EQ(l.parts[0].visualMaskColor, engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
       }},
  };
  for (const OverrideCase& c : cases) {
    // Adds the row's name to a failure message, since every row fails at the same loop otherwise.
    SCOPED_TRACE(c.name);
    Level* level = MakeLevel();
    Level::Override o = MakeOverride();
    // The change has to come before ApplyOverride, which reads the flags during the call.
    c.change(o);
    std::vector<engine::AssetBundle*> opened = level->ApplyOverride(&o, c.force);
    c.check(*level, opened);
  }
}

// Null is checked even when force is true, so force only replaces the active flag and not the
// override itself.
TEST_F(LevelTest, ApplyOverrideOfNullChangesNothing) {
  Level* level = MakeLevel();
  EXPECT_TRUE(level->ApplyOverride(nullptr, true).empty());
  EXPECT_EQ(level->request, "old request");
}

// The bundle name is trimmed and lower-cased before the file is looked up: " Portrait_B " opens
// portrait_b. The texture inside is then found without being named, and it carries the file name
// without its extension, so pic.png becomes "pic".
TEST_F(LevelTest, PortraitOverrideComesFromItsBundle) {
  flow_test::WriteBundle("portrait_b", {{"pic.png", flow_test::Png(255, 0, 0)}});
  Level* level = MakeLevel();
  Level::Override o = MakeOverride();
  o.overridePortrait = true;
  o.portraitOverride = " Portrait_B ";
  std::vector<engine::AssetBundle*> opened = level->ApplyOverride(&o, false);
  // This has to stop the test on failure, because opened[0] is read below.
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_TRUE(level->portrait);
  EXPECT_EQ(level->portrait->name(), "pic");
  // The count is still 1 after the call, so the bundle stays open while the level uses its
  // texture. The returned list tells the caller which references were taken.
  EXPECT_EQ(ManageBundle::Find(opened[0])->refCount, 1);
}

// A failed load does not fall back to the level's old portrait: it is cleared, the error names the
// full path, and no bundle is returned because no reference was taken.
TEST_F(LevelTest, MissingPortraitBundleLeavesNoPortrait) {
  Level* level = MakeLevel();
  Level::Override o = MakeOverride();
  o.overridePortrait = true;
  o.portraitOverride = "nowhere";
  EXPECT_TRUE(level->ApplyOverride(&o, false).empty());
  EXPECT_FALSE(level->portrait);
  EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't load asset bundle: " + flow_test::BundlePath("nowhere")));
}

// The returned list has one entry for each reference and not for each bundle. Two matching Head
// parts give the same bundle twice and a count of 2, so giving back one reference per entry brings
// the count to exactly 0.
TEST_F(LevelTest, PaintMaskOverrideTakesOneReferencePerMatchingPart) {
  flow_test::WriteBundle("mask_m", {{"mask.png", flow_test::Png(0, 0, 0)}});
  Level* level = MakeLevel();
  level->parts.push_back(level->parts[0]);  // a second Head part
  // This is a copy by value, so changing its bodyPart leaves the Head part it came from alone.
  Level::PartInfo other = level->parts[0];
  other.bodyPart = static_cast<BodyPart>(7);
  level->parts.push_back(other);  // a part the override lacks
  Level::Override o = MakeOverride();
  // The mixed-case name finds the file mask_m, as with portrait names.
  o.overridePaintMask = "Mask_M";
  std::vector<engine::AssetBundle*> opened = level->ApplyOverride(&o, false);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], opened[1]);
  EXPECT_EQ(ManageBundle::Find(opened[0])->refCount, 2);
  // Both Head parts match the single Head part of the override, so each receives the texture, the
  // cutoff and the colour. Matching does not stop at the first part found.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(level->parts[i].paintMask);
    EXPECT_EQ(level->parts[i].paintMask->name(), "mask");
    EXPECT_EQ(level->parts[i].visualMaskCutoff, 0.5f);
    EXPECT_EQ(level->parts[i].visualMaskColor, engine::Color(0.9f, 0.8f, 0.7f, 1.0f));
  }
  // The unmatched part keeps its own mask colour.
  EXPECT_FALSE(level->parts[2].paintMask);
  EXPECT_EQ(level->parts[2].visualMaskColor, engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
}

// Masks may reach a level only through the bundle named in overridePaintMask. A texture placed
// straight in an override part is reported as an error and dropped, and the level's part stays
// without a mask.
TEST_F(LevelTest, DirectPaintMaskInOverrideIsReportedAndNotUsed) {
  Level* level = MakeLevel();
  Level::Override o = MakeOverride();
  o.parts[0].paintMask = world().CreateAsset<engine::Texture2D>(2, 2);
  level->ApplyOverride(&o, false);
  EXPECT_TRUE(Logged(LogLevel::Error, "Paint mask in override: 0 of level: level_a should NOT contain a direct "
                                      "texture reference. Use overridePaintMask instead"));
  EXPECT_FALSE(level->parts[0].paintMask);
}

// The override changes the clone only: the bundle's asset keeps its parts,
// lists and portrait.
TEST_F(LevelTest, CloneIsolatesTheBundleAsset) {
  // The level refers to its portrait and item by name, "face" and "Crown_Model", and both are
  // found among the other entries of the same bundle.
  flow_test::WriteBundle("level_c", {{"level_c.json", flow_test::Bytes(R"({"type": "Level", "fields": {
      "request": "make a cake", "portrait": {"name": "face"},
      "parts": [{"bodyPart": "Head", "placeTitle": "hats", "items": [{"name": "Crown_Model"}],
                 "sculptZones": [{"tag": "ear", "offset": [1, 2, 3]}]}]}})")},
                                     {"face.png", flow_test::Png(1, 2, 3)},
                                     {"Crown_Model.json", flow_test::Bytes(R"({"type": "ModelItem"})")}});
  engine::AssetBundle* bundle = ManageBundle::LoadFromFile(flow_test::BundlePath("level_c"));
  ASSERT_TRUE(bundle);
  Level* original = bundle->LoadAsset<Level>("level_c");
  ASSERT_TRUE(original);
  // These checks make sure that the original really has a portrait, a part and an item. Without
  // them the later checks that it kept them would prove nothing.
  ASSERT_TRUE(original->portrait);
  ASSERT_EQ(original->parts.size(), 1u);
  ASSERT_EQ(original->parts[0].items.size(), 1u);

  // Everything after this line changes the clone only, while the original belongs to the bundle
  // and would be handed out again by a later load.
  Level* clone = engine::Instantiate(original);
  Level::Override o = MakeOverride();
  // No portrait name is given, so applying the override clears the clone's portrait; the original
  // must not lose its own.
  o.overridePortrait = true;
  o.overrideSculptZones = true;
  clone->ApplyOverride(&o, false);
  // Growing the clone's list checks that the list itself was copied: a shared one would give the
  // original more than its single Crown_Model.
  clone->parts[0].items.push_back(Item("Extra_Model"));

  EXPECT_EQ(clone->parts[0].placeTitle, "new title");
  EXPECT_FALSE(clone->portrait);
  EXPECT_EQ(original->request, "make a cake");
  EXPECT_EQ(original->parts[0].placeTitle, "hats");
  ASSERT_EQ(original->parts[0].items.size(), 1u);
  EXPECT_EQ(original->parts[0].items[0]->name(), "Crown_Model");
  EXPECT_EQ(original->parts[0].sculptZones[0].tag, "ear");
  EXPECT_TRUE(original->portrait);
}

// With two Head parts the earlier one in the list wins, and null is returned when none matches, so
// callers must test the pointer before using it.
TEST_F(LevelTest, GetPartFindsTheFirstOfItsBodyPart) {
  Level* level = MakeLevel();
  level->parts.push_back(level->parts[0]);
  // The parts are alike until this line; the new title is what tells which of them was returned.
  level->parts[1].placeTitle = "second";
  ASSERT_NE(level->GetPart(BodyPart::Head), nullptr);
  EXPECT_EQ(level->GetPart(BodyPart::Head)->placeTitle, "old title");
  level->parts.clear();
  EXPECT_EQ(level->GetPart(BodyPart::Head), nullptr);
}

// --- items ---

TEST_F(LevelTest, ModelItemNames) {
  struct Case {
    const char* name;
    // Decides whether genericOverride is looked at: the fourth row has an override but generic
    // off, and its names still come from the item's own name.
    bool generic;
    const char* genericOverride;
    const char* shortName;
    const char* bundle;
    const char* thumbnail;
  };
  // Names are lower-cased and lose a trailing "_Model". For a generic item, a non-empty override
  // replaces the name used for the short name and the thumbnail, but not for the bundle. So
  // "Crown_Gold_Model" with override "Crown_Model" gives "crown" and "crown_thumb.png", yet still
  // loads the bundle "crown_gold".
  const Case cases[] = {
      {"Crown", true, "", "crown", "crown", "crown_thumb.png"},
      {"Crown_Gold_Model", true, "", "crown_gold", "crown_gold", "crown_gold_thumb.png"},
      {"Crown_Gold_Model", true, "Crown_Model", "crown", "crown_gold", "crown_thumb.png"},
      {"Crown_Gold_Model", false, "Crown_Model", "crown_gold", "crown_gold", "crown_gold_thumb.png"},
      {"Hat_Red_Model", true, "", "hat_red", "hat_red", "hat_red_thumb.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.genericOverride);
    ModelItem* item = Item(c.name);
    item->generic = c.generic;
    item->genericOverride = c.genericOverride;
    EXPECT_EQ(item->GetShortName(), c.shortName);
    EXPECT_EQ(item->GetBundlePath(), flow_test::BundlePath(c.bundle));
    EXPECT_EQ(item->GetThumbnailPath(), flow_test::BundlePath(c.thumbnail));
  }
}

TEST_F(LevelTest, ModelItemOffsetsAndImageItemIds) {
  ModelItem* item = Item("Eye_Model");
  // The tag is listed twice on purpose: the first entry wins, giving (1, 0, 0). A tag that is not
  // listed gives a zero offset and not an error.
  item->tagOffsets = {{"Hair", engine::Vector3(1, 0, 0)}, {"Hair", engine::Vector3(2, 0, 0)}};
  EXPECT_EQ(item->GetOffsetFor("Hair"), engine::Vector3(1, 0, 0));
  EXPECT_EQ(item->GetOffsetFor("Hat"), engine::Vector3(0, 0, 0));
  ImageItem box;
  // An ImageItem takes its short name from the id field, lower-cased, where a ModelItem uses its
  // asset name.
  box.id = "Gift_Blue";
  EXPECT_EQ(box.GetShortName(), "gift_blue");
}

// Instantiate derives "hat_red" from the item's name, opens that bundle, and copies the template
// of the same name to the given position. The copy carries a ManageBundle component that owns the
// bundle reference, which ties the life of the bundle to the life of the object.
TEST_F(LevelTest, ModelItemInstanceHoldsItsBundle) {
  flow_test::WriteBundle("hat_red", {{"hat_red.json", flow_test::Bytes(R"({"root": {"name": "hat_red"}})")}});
  ModelItem* item = Item("Hat_Red_Model");
  engine::GameObject* hat = item->Instantiate(engine::Vector3(1, 2, 3));
  ASSERT_TRUE(hat);
  EXPECT_EQ(hat->transform()->position(), engine::Vector3(1, 2, 3));
  auto* holder = hat->GetComponent<ManageBundle>();
  ASSERT_TRUE(holder);
  engine::AssetBundle* bundle = holder->assetBundle.get();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(ManageBundle::Find(bundle)->refCount, 1);
  // The Ref turns empty when the bundle is destroyed, which the bare pointer could not show.
  Ref<engine::AssetBundle> watch = bundle;
  // Destroying the object also destroys its holder, which gives back the only reference, so the
  // count goes from 1 to 0 and the bundle is unloaded.
  engine::Object::DestroyImmediate(hat);
  EXPECT_FALSE(watch);
}

TEST_F(LevelTest, ModelItemWithoutBundleOrTemplate) {
  ModelItem* missing = Item("Ghost_Model");
  EXPECT_EQ(missing->Instantiate(engine::Vector3(0.0f)), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't load bundle at: " + flow_test::BundlePath("ghost")));

  // A bundle without the template: the reference taken for it is given back.
  flow_test::WriteBundle("hat_blue", {{"other.json", flow_test::Bytes(R"({"root": {"name": "other"}})")}});
  // The test takes a reference of its own so that the cache entry outlives the failed Instantiate.
  // Without it the count would fall to 0, the entry would go, and there would be no count left to
  // read.
  engine::AssetBundle* held = ManageBundle::LoadFromFile(flow_test::BundlePath("hat_blue"));
  ASSERT_TRUE(held);
  ModelItem* item = Item("Hat_Blue_Model");
  EXPECT_EQ(item->Instantiate(engine::Vector3(0.0f)), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error,
                     "Couldn't load asset from bundle: " + flow_test::BundlePath("hat_blue") + " named: hat_blue"));
  ASSERT_TRUE(ManageBundle::Find(held));
  // Instantiate raised the count to 2 and gave its reference back on failure; a leaked one would
  // leave 2 here.
  EXPECT_EQ(ManageBundle::Find(held)->refCount, 1);
}

// --- portraits and notepads ---

class PortraitTest : public LevelTest {
 protected:
  engine::Material* NewMaterial() { return world().CreateAsset<engine::Material>(); }
  // Each renderer gets a material of its own, so any material that two renderers share afterwards
  // was put there by the portrait.
  engine::MeshRenderer* Renderer(const std::string& name, engine::Transform* parent) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->set_sharedMaterial(NewMaterial());
    return r;
  }
  Portrait* NotepadPortrait() {
    auto* go = engine::GameObject::Create("notepad portrait");
    auto* portrait = go->AddComponent<Portrait>();
    // The picture sits on a child object, so it can be hidden while the portrait and its border
    // stay active.
    auto* picture = engine::GameObject::Create("picture");
    picture->transform()->SetParent(go->transform());
    portrait->rawImage = picture->AddComponent<engine::RawImage>();
    portrait->borderImage = go->AddComponent<engine::Image>();
    return portrait;
  }
  // Each call makes another GameManager, and portraits initialised afterwards follow the level set
  // last.
  void SetCurrentLevel(int level) {
    auto* go = engine::GameObject::Create("GameManager");
    go->AddComponent<GameManager>()->SetCurrentLevel(level);
  }
};

TEST_F(PortraitTest, WithoutRawImageOrTextureItSwitchesOff) {
  auto* go = engine::GameObject::Create("3d portrait");
  auto* portrait = go->AddComponent<Portrait>();
  // With no picture component to fill and no texture to show, InitWith switches off the portrait's
  // whole object.
  portrait->InitWith(nullptr, engine::Color::red());
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(PortraitTest, RawImageShowsTheTextureExceptOnTwoLevels) {
  auto* texture = world().CreateAsset<engine::Texture2D>(2, 2);
  // Level 3 stands for the ordinary case. On levels 13 and 50 the texture is still assigned and
  // the border still coloured, but the picture's object is switched off.
  for (int level : {3, 13, 50}) {
    SCOPED_TRACE(level);
    SetCurrentLevel(level);
    Portrait* portrait = NotepadPortrait();
    portrait->InitWith(texture, engine::Color::green());
    EXPECT_EQ(portrait->rawImage->texture(), texture);
    EXPECT_EQ(portrait->rawImage->gameObject()->activeSelf(), level == 3);
    EXPECT_EQ(portrait->borderImage->color(), engine::Color::green());
  }
  Portrait* empty = NotepadPortrait();
  empty->InitWith(nullptr, engine::Color::green());
  // For a portrait with a raw image, a null texture hides only the picture, and the portrait's own
  // object stays active.
  EXPECT_TRUE(empty->gameObject()->activeSelf());
  EXPECT_FALSE(empty->rawImage->gameObject()->activeSelf());
}

TEST_F(PortraitTest, FrameRenderersShareTheFirstOnesColouredMaterial) {
  auto* go = engine::GameObject::Create("3d portrait");
  auto* portrait = go->AddComponent<Portrait>();
  portrait->image = Renderer("picture", go->transform());
  portrait->border = {Renderer("frame a", go->transform()), Renderer("frame b", go->transform())};
  // Read before InitWith, because that call gives the renderer a different material.
  engine::Material* pictureShared = portrait->image->sharedMaterial();
  auto* texture = world().CreateAsset<engine::Texture2D>(2, 2);
  portrait->InitWith(texture, engine::Color::blue());

  EXPECT_NE(portrait->image->sharedMaterial(), pictureShared);  // its own copy took the texture
  EXPECT_EQ(portrait->image->sharedMaterial()->GetTexture("_MainTex"), texture);
  // The colour is set on the first frame's material and the other frame is pointed at that same
  // object, although the two started with separate ones.
  engine::Material* frame = portrait->border[0]->sharedMaterial();
  EXPECT_EQ(frame->GetColor("_Color"), engine::Color::blue());
  EXPECT_EQ(portrait->border[1]->sharedMaterial(), frame);
}

TEST_F(LevelTest, InstructionsShowNothingForAnUnknownKey) {
  auto* go = engine::GameObject::Create("notepad");
  auto* notepad = go->AddComponent<Instructions>();
  notepad->instructions = go->AddComponent<engine::Text>();
  // Old text is put in first, so that the empty result shows it was cleared and not merely left
  // unset.
  notepad->instructions->set_text("stale");
  notepad->SetInstructions("no_such_key");
  EXPECT_EQ(notepad->instructions->text(), "");
}

}  // namespace

namespace {

// The scene and level names that tools offer as pickers carry their markers.
TEST(SelectorAttributes, MarkTheSceneAndLevelNameFields) {
  // Gives three distinct answers: the field's attribute, an empty string for a field that has
  // none, and "missing" when no field has that name. A renamed field therefore fails even the
  // check that expects no attribute.
  auto attributeOf = [](const engine::FieldList& fields, const char* name) -> std::string {
    for (const engine::FieldInfo& f : fields.entries())
      if (f.name && std::string(f.name) == name) return f.attribute ? f.attribute : "";
    return "missing";
  };
  EXPECT_EQ(attributeOf(GameManager::LevelData::StaticFields(), "scene"), SceneSelectorAttribute::kName);
  EXPECT_EQ(attributeOf(GameManager::StaticFields(), "environmentScene"), SceneSelectorAttribute::kName);
  EXPECT_EQ(attributeOf(GameManager::StaticFields(), "mainScene"), SceneSelectorAttribute::kName);
  EXPECT_EQ(attributeOf(GameManager::StaticFields(), "DEBUGStartLevel"), LevelSelectorAttribute::kName);
  // An ordinary field serves as the counter-example: it is found, but carries no marker.
  EXPECT_EQ(attributeOf(GameManager::StaticFields(), "loopCustomers"), "");
}

}  // namespace
