// The level build: the order of scene and bundle work, bundle lifetime,
// abandoned builds, a missing Level, the set-up of the environment for the
// level, repeats and surprises, and one build through the real loader.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/data/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/data/material.h"
#include "engine/data/shader.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/flow_test_support.h"
#include "game/instructions.h"
#include "game/manage_bundle.h"
#include "game/portrait.h"
#include "game/scene_loader.h"

using engine::LogLevel;
using flow_test::Entry;
using State = GameManager::State;
using Mode = GameManager::SequenceMode;

namespace {

class LevelBuildTest : public flow_test::FlowTest {
 protected:
  // Some tests call this again by hand after World::Reset, because gtest runs it once per test and
  // not once per pass of a loop.
  void SetUp() override {
    FlowTest::SetUp();
    // With level 1 saved, the first build takes entry 1 and ends in the menu. Tests that want the
    // first build to end in play set the value to 0 or delete it.
    engine::PlayerPrefs::SetInt("lev", 1);  // start in the menu
  }
  // Writes the manager's events into the same journal the services write to, so that positions of
  // events and of scene work can be compared. Call it before MakeManager, or the events of the
  // first build may be missed.
  void ListenToBuild() {
    auto* owner = engine::GameObject::Create("listener");
    GameManager::OnShowLevel.Add([this](int l) { Journal("show:" + std::to_string(l)); }, owner);
    GameManager::OnDestroyLevel.Add([this] { Journal("destroyLevel"); }, owner);
    // The state is written by its enum name, so a change to the menu reads "state:Menu".
    GameManager::OnStateChanged.Add(
        [this](State now, State) { Journal(std::string("state:") + engine::EnumName(now)); }, owner);
  }
};

// --- order and bundles ---

TEST_F(LevelBuildTest, BuildOrder) {
  ListenToBuild();
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  const auto& j = services->journal;
  // The busy mark has to come before any loading, so it is the very first entry.
  EXPECT_EQ(j.front(), "busy:1");
  EXPECT_LT(services->At("load:env"), services->At("load:lvl1"));
  EXPECT_LT(services->At("loaded:lvl1"), services->At("open:lvl1"));
  EXPECT_LT(services->At("open:lvl1"), services->At("show:1"));
  // The + 1 asks for neighbours, not just for order: show, then busy off, then the state change,
  // with nothing in between. Listeners to the state therefore find the count already balanced.
  EXPECT_EQ(services->At("busy:0"), services->At("show:1") + 1);
  EXPECT_EQ(services->At("state:Menu"), services->At("busy:0") + 1);

  // Emptied so that the positions below belong to the second build; the entries of the first would
  // otherwise be found too.
  services->journal.clear();
  // The counter goes from 1 to 2, and with two entries 2 % 2 = 0, so the next build takes lvl0.
  manager->MoveToNextLevel();
  manager->CreateLevel(Mode::Menu);
  ASSERT_TRUE(BuildDone());
  // The environment is loaded once; the old level scene goes before the new comes.
  EXPECT_FALSE(services->Has("load:env"));
  // Listeners hear of the end of the level while its scene is still there, so they can let go of
  // its objects.
  EXPECT_LT(services->At("destroyLevel"), services->At("unload:lvl1"));
  EXPECT_LT(services->At("unloaded:lvl1"), services->At("load:lvl0"));
  EXPECT_EQ(manager->GetLoadedScene(), "lvl0");
  EXPECT_EQ(manager->GetLoadedEnvironment(), "env");
  EXPECT_EQ(services->busy, 0);
}

TEST_F(LevelBuildTest, OldBundlesLiveUntilTheNextPlay) {
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  // This handle watches the bundle without counting as a reference: it turns false below, once the
  // bundle is unloaded.
  engine::Ref<engine::AssetBundle> first = manager->GetLevelBundle();
  ASSERT_TRUE(first);

  // A replay of the same entry opens its bundle again: two references.
  manager->CreateLevel(Mode::Menu);
  ASSERT_TRUE(BuildDone());
  // One reference comes from the first build and one from the replay, although both got the same
  // bundle object.
  EXPECT_EQ(services->refs["lvl1"], 2);
  EXPECT_EQ(manager->GetLevelBundle(), first.get());

  // Menu to menu again, on another level: both earlier bundles wait.
  manager->CreateLevel(2, false, false);
  ASSERT_TRUE(BuildDone());
  // The list has one item for each opening, not for each bundle: both items stand for lvl1. The
  // current bundle, lvl0, is not in the list.
  ASSERT_EQ(manager->GetBundlesToUnload().size(), 2u);
  EXPECT_EQ(services->refs["lvl1"], 2);
  EXPECT_EQ(services->refs["lvl0"], 1);

  // Play is where the waiting references are given back: lvl1 goes from 2 to 0 and is dropped,
  // while lvl0 keeps the 1 that the current level needs.
  manager->Play();
  EXPECT_TRUE(manager->GetBundlesToUnload().empty());
  // Asked with count, since reading refs["lvl1"] would itself add an entry of 0 to the map.
  EXPECT_EQ(services->refs.count("lvl1"), 0u);
  EXPECT_FALSE(first);  // its last reference went: unloaded
  EXPECT_EQ(services->refs["lvl0"], 1);
}

// The material copies a level made are released once the next level plays;
// what is still used (the shared material, a copy a live object holds) stays.
TEST_F(LevelBuildTest, ALevelsMaterialCopiesGoWhenTheNextLevelPlays) {
  engine::Ref<engine::Material> shared = engine::World::Get().CreateAsset<engine::Material>(
      engine::Shader::Find("Standard"));
  // Watched without holding a handle, which would keep them.
  std::weak_ptr<engine::ObjectLink> copy, kept;
  // A link can still be lockable after its object is destroyed, so both the link and the object
  // pointer in it are checked.
  auto alive = [](const std::weak_ptr<engine::ObjectLink>& w) {
    auto link = w.lock();
    return link && link->object;
  };
  // Runs when the build loads the scene, not here. It captures locals by reference, so they have
  // to outlive each build that loads lvl1.
  services->scenes["lvl1"] = [&](engine::Scene* s) {
    flow_test::AddSteps(s, 1);
    auto* r = engine::GameObject::CreateIn(s, "painted")->AddComponent<engine::MeshRenderer>();
    r->set_sharedMaterial(shared.get());
    // Asking for material() gives the renderer a copy of its own in place of the shared one. Just
    // the link is stored, so the test does not keep the copy alive.
    copy = r->material()->link();
  };
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  ASSERT_TRUE(alive(copy));
  auto* survivor = engine::GameObject::Create("survivor")->AddComponent<engine::MeshRenderer>();
  survivor->set_sharedMaterial(shared.get());
  kept = survivor->material()->link();
  // Without this the survivor could go with the scene change, and its copy would no longer be held
  // by a live object when the next level plays.
  engine::Object::DontDestroyOnLoad(survivor->gameObject());

  manager->MoveToNextLevel();
  // Built to play and not to the menu, as it is the start of play that releases what the earlier
  // level left.
  manager->CreateLevel(Mode::Play);
  ASSERT_TRUE(BuildDone());
  EXPECT_FALSE(alive(copy));
  EXPECT_TRUE(alive(kept));
  EXPECT_TRUE(shared);
}

// A level whose scene file is bad can't be played: it is logged once, the
// next level is built in its place and the counter moves past it; with no
// level left to try the build ends in the menu. No state change from a state
// to itself is logged.
TEST_F(LevelBuildTest, ALevelWhoseSceneDoesNotLoadGivesWayToTheNext) {
  // The saved level is 1, so the first try is lvl1 and fails; level 2, which is lvl2 in a list of
  // three, is built instead.
  services->badScenes = {"lvl1"};
  MakeManager({Entry("lvl0"), Entry("lvl1"), Entry("lvl2")});
  ASSERT_TRUE(BuildDone());
  // Counts the captured errors about unplayable levels, so that a level logged twice is noticed as
  // well as one not logged.
  auto unplayable = [] {
    int n = 0;
    for (const engine::LogEntry& e : engine::Log::Captured())
      if (e.level == LogLevel::Error && e.text.find("can't be played") != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(unplayable(), 1) << CapturedText();
  EXPECT_TRUE(engine::Log::CapturedExactly(
      LogLevel::Error, "Level 1 (lvl1) can't be played: its scene lvl1 did not load; building level 2 instead"));
  EXPECT_EQ(manager->GetLoadedScene(), "lvl2");
  EXPECT_EQ(manager->GetLoadedLevel(), 2);
  EXPECT_EQ(manager->GetCurrentLevel(), 2);
  // The saved number moves along with the counter, so a later start does not run into the bad
  // level again.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("lev"), 2);
  EXPECT_NE(manager->GetSteps(), nullptr);
  EXPECT_EQ(manager->GetState(), State::Menu);
  EXPECT_FALSE(Logged(LogLevel::Info, "Game state: Menu -> Menu"));
  EXPECT_EQ(services->busy, 0);

  // Cleared so that the count below covers the second build alone, without the error already
  // logged for lvl1.
  engine::Log::ClearCaptured();
  services->badScenes = {"lvl0", "lvl1", "lvl2"};
  manager->CreateLevel(Mode::Play);
  ASSERT_TRUE(BuildDone());
  // Three bad entries give three errors: the search stops after one round of the list instead of
  // going round for ever.
  EXPECT_EQ(unplayable(), 3) << CapturedText();
  std::string last;
  for (const engine::LogEntry& e : engine::Log::Captured())
    if (e.level == LogLevel::Error) last = e.text;
  EXPECT_TRUE(last.ends_with("did not load")) << CapturedText();  // the last try names no next level
  EXPECT_EQ(manager->GetSteps(), nullptr);
  // Play was asked for, but with no Steps to play the build falls back to the menu.
  EXPECT_EQ(manager->GetState(), State::Menu);
  EXPECT_EQ(services->busy, 0);
}

// A build stopped while its scene is on the way gives back its busy mark,
// and the next build of the same scene neither deadlocks nor is refused.
TEST_F(LevelBuildTest, AnAbandonedBuildLeavesNothingBehind) {
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  // Loading now takes five frames, so the two steps below leave the build waiting for its scene
  // with the busy count at 1.
  services->loadFrames = 5;
  manager->CreateLevel(Mode::Menu);
  Step(2);
  ASSERT_TRUE(manager->isBuilding());
  EXPECT_EQ(services->busy, 1);
  manager->CreateLevel(Mode::Play);  // stops the first build mid-wait
  EXPECT_TRUE(services->Has("busy:0"));
  ASSERT_TRUE(BuildDone());
  EXPECT_FALSE(services->Has("refused:lvl1"));
  EXPECT_EQ(services->busy, 0);
  EXPECT_TRUE(manager->isPlaying());
  ASSERT_TRUE(manager->GetSteps());
  // The second build must end with Steps from a loaded lvl1, the scene the stopped build was also
  // waiting for.
  EXPECT_EQ(manager->GetSteps()->gameObject()->scene()->name(), "lvl1");
  EXPECT_TRUE(manager->GetSteps()->isStarted());
}

// A state change that stops a build mid-way balances the count as well.
TEST_F(LevelBuildTest, AStateChangeThatStopsABuildBalancesTheCount) {
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  // Six frames of unloading against two steps: the build is caught while the old scene is still
  // going.
  services->unloadFrames = 6;
  manager->CreateLevel(Mode::Menu);
  Step(2);
  ASSERT_TRUE(manager->isBuilding());
  // Unlike in the test above, no new build follows that could settle the count. It is checked
  // without another step, so the mark has to be given back during the call itself.
  manager->GoToShop();
  EXPECT_FALSE(manager->isBuilding());
  EXPECT_EQ(services->busy, 0);
}

// Two ways to have no Level, a bundle that does not open and one that opens without a Level in it,
// have to end alike: the same error, the menu, and neither Level nor Steps.
TEST_F(LevelBuildTest, AMissingLevelEndsInTheMenuWithoutSteps) {
  for (const char* content : {"no bundle", "no Level in it"}) {
    SCOPED_TRACE(content);
    // Each pass starts from a new world and new services, so the log and the counts of the first
    // pass can't satisfy the second.
    engine::World::Reset();
    SetUp();
    if (std::string(content) == "no bundle")
      services->levelBundles["lvl0"] = "{}";  // only lvl0 opens
    else
      services->levelBundles["lvl1"] = "";
    MakeManager({Entry("lvl0"), Entry("lvl1")});
    // Has to happen before BuildDone lets the build go on to open the bundle.
    if (std::string(content) == "no bundle") services->levelBundles.erase("lvl1");
    ASSERT_TRUE(BuildDone()) << ::testing::PrintToString(services->journal) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't load level bundle:lvl1"));
    EXPECT_EQ(services->busy, 0);
    EXPECT_EQ(manager->GetState(), State::Menu);
    EXPECT_EQ(manager->GetLevel(), nullptr);
    EXPECT_EQ(manager->GetSteps(), nullptr);
    // Play still changes the state when there are no Steps; the lack is logged with the level
    // number and does not block the player.
    manager->Play();
    EXPECT_TRUE(manager->isPlaying());
    EXPECT_TRUE(Logged(LogLevel::Error, "Playing a level without Steps: level 1"));
  }
}

TEST_F(LevelBuildTest, NothingToBuild) {
  MakeManager({});
  Step(3);
  EXPECT_TRUE(Logged(LogLevel::Error, "No level to build: the level list 0 is empty"));
  EXPECT_EQ(services->busy, 0);
  // The empty list is noticed before the environment is loaded, so there is no scene work to undo.
  EXPECT_FALSE(services->Has("load:env"));

  engine::World::Reset();
  SetUp();
  // Set after MakeManager returns and still honoured, so the manager reads the name in a later
  // step and not while it is being made.
  MakeManager({Entry("lvl0")})->DEBUGStartLevel = "nowhere";
  Step(3);
  EXPECT_TRUE(Logged(LogLevel::Error, "DEBUGStartLevel names no level of the list: nowhere"));
  EXPECT_EQ(services->busy, 0);
}

TEST_F(LevelBuildTest, DebugStartLevelPicksTheNamedEntry) {
  // The name given is "beta" and the entry is called "Beta": case is ignored in the match.
  MakeManager({Entry("lvl0", false, "Alpha"), Entry("lvl1", false, "Beta")})->DEBUGStartLevel = "beta";
  ASSERT_TRUE(BuildDone());
  manager->CreateLevel(17, false, false);
  ASSERT_TRUE(BuildDone());
  // The loaded level keeps the number that was asked for, 17, while the index is a place in the
  // list of two: 17 % 2 = 1, which is Beta.
  EXPECT_EQ(manager->GetLoadedLevel(), 17);
  EXPECT_EQ(manager->GetLoadedLevelIndex(), 1);
  EXPECT_EQ(manager->GetLevelData()->GetName(), "Beta");
}

// --- the level's override ---

TEST_F(LevelBuildTest, TheStepsGetTheActiveOverrideItself) {
  services->levelBundles["lvl0"] = R"({"request": "authored"})";
  auto entry = Entry("lvl0");
  // The override is filled in but not yet active, so the first build must ignore it and show
  // "authored".
  entry.levelOverride.request = "overridden";
  entry.levelOverride.overridePortrait = false;
  engine::PlayerPrefs::SetInt("lev", 0);
  MakeManager({entry});
  ASSERT_TRUE(BuildDone());
  ASSERT_TRUE(manager->GetSteps());
  EXPECT_EQ(manager->GetSteps()->GetLevelOverride(), nullptr);
  EXPECT_EQ(manager->GetLevel()->request, "authored");
  EXPECT_EQ(manager->GetSteps()->GetLevel(), manager->GetLevel());

  // Changed in the manager's own list, because the local entry was copied into it and changing
  // that one would have no effect.
  manager->allLevels[0].levels[0].levelOverride.active = true;
  manager->CreateLevel(Mode::Menu);
  ASSERT_TRUE(BuildDone());
  // Compares addresses: the Steps point into the level list and hold no copy, so the entry must
  // stay where it is while they use it.
  EXPECT_EQ(manager->GetSteps()->GetLevelOverride(), &manager->GetLevelData()->levelOverride);
  EXPECT_EQ(manager->GetLevel()->request, "overridden");
  // The bundle's own asset is untouched.
  Level* original = manager->GetLevelBundle()->LoadAsset<Level>("lvl0");
  EXPECT_EQ(original->request, "authored");
  // The override is laid over a separate Level object. Were it written to the bundle's asset, a
  // later build from the same open bundle would start from "overridden".
  EXPECT_NE(original, manager->GetLevel());
}

// --- set-up ---

// The environment of the set-up tests: a notepad portrait, a 3D portrait,
// a notepad, a light, the counter's customers and the shop.
struct Environment {
  engine::Ref<Portrait> notepadPortrait, framePortrait;
  engine::Ref<Instructions> notepad;
  engine::Ref<engine::Light> light;
  engine::Ref<Customers> customers;
  engine::Ref<engine::ParticleSystem> particles;
  engine::Ref<Shop> shop;
  engine::Ref<Portrait> customersPortrait;

  // Fills the scene when the loader asks for it. The handles above are empty until then, so read
  // them after the build.
  void Build(engine::Scene* s) {
    auto* p1 = engine::GameObject::CreateIn(s, "notepad portrait");
    notepadPortrait = p1->AddComponent<Portrait>();
    // The raw image is what sets this portrait apart from the frame portrait, which is given none.
    notepadPortrait->rawImage = engine::GameObject::CreateIn(s, "picture")->AddComponent<engine::RawImage>();
    auto* p2 = engine::GameObject::CreateIn(s, "frame portrait");
    // Starts inactive, so the case that expects it to be shown also proves that the build finds
    // portraits on inactive objects.
    p2->SetActive(false);
    framePortrait = p2->AddComponent<Portrait>();
    auto* n = engine::GameObject::CreateIn(s, "notepad");
    notepad = n->AddComponent<Instructions>();
    notepad->instructions = n->AddComponent<engine::Text>();
    light = engine::GameObject::CreateIn(s, "env light")->AddComponent<engine::Light>();
    auto* c = engine::GameObject::CreateIn(s, "Customers");
    customers = c->AddComponent<Customers>();
    auto* cam = engine::GameObject::CreateIn(s, "counter camera");
    cam->transform()->SetParent(c->transform());
    cam->AddComponent<engine::Camera>();
    auto* sparks = engine::GameObject::CreateIn(s, "sparks");
    // The particles sit two levels below the customers, under the camera, and are inactive; the
    // build has to find them there for the rewarder.
    sparks->transform()->SetParent(cam->transform());
    sparks->SetActive(false);
    particles = sparks->AddComponent<engine::ParticleSystem>();
    auto* held = engine::GameObject::CreateIn(s, "customer portrait");
    // Being below the customers is what keeps this portrait out of the set-up.
    held->transform()->SetParent(c->transform());
    customersPortrait = held->AddComponent<Portrait>();
    shop = engine::GameObject::CreateIn(s, "Shop")->AddComponent<Shop>();
  }
};

TEST_F(LevelBuildTest, PortraitsNotepadsAndLightsFollowTheLevel) {
  // One level and what it should show: fields is the JSON of the Level, and the three flags are
  // the expected active states after the build.
  struct Case {
    const char* name;
    const char* fields;
    bool notepadPortrait;
    bool framePortrait;
    bool notepad;
  };
  // In these rows the notepad portrait follows displayNotepad. The frame portrait needs
  // displayNotepad off and a picture as well, which is why the second row shows it and the third
  // does not. The notepad itself depends on the instructions, not on displayNotepad.
  const Case cases[] = {
      {"notepad level", R"({"displayNotepad": true, "todo": "todo_key", "portrait": {"name": "face"}})", true,
       false, true},
      {"3D portrait level", R"({"displayNotepad": false, "todo": "todo_key", "portrait": {"name": "face"}})",
       false, true, true},
      {"3D portrait level without a picture", R"({"displayNotepad": false, "todo": "todo_key"})", false, false,
       true},
      {"no instructions", R"({"displayNotepad": true, "todo": ""})", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World::Reset();
    SetUp();
    Environment env;
    services->scenes["env"] = [&](engine::Scene* s) { env.Build(s); };
    engine::Ref<engine::Light> levelLight, mainLight, keptLight;
    services->scenes["lvl0"] = [&](engine::Scene* s) {
      flow_test::AddSteps(s, 1);
      levelLight = engine::GameObject::CreateIn(s, "level light")->AddComponent<engine::Light>();
    };
    services->levelBundles["lvl0"] = c.fields;
    // The picture that the portrait field of the level names as "face".
    services->bundleFiles["lvl0"] = {{"face.png", flow_test::Png(9, 9, 9)}};
    mainLight = engine::GameObject::Create("main light")->AddComponent<engine::Light>();
    auto* kept = engine::GameObject::Create("kept light");
    keptLight = kept->AddComponent<engine::Light>();
    engine::Object::DontDestroyOnLoad(kept);
    MakeManager({Entry("lvl0")});
    ASSERT_TRUE(BuildDone());

    EXPECT_EQ(env.notepadPortrait->gameObject()->activeSelf(), c.notepadPortrait);
    EXPECT_EQ(env.framePortrait->gameObject()->activeSelf(), c.framePortrait);
    EXPECT_EQ(env.notepad->gameObject()->activeSelf(), c.notepad);
    EXPECT_TRUE(env.customersPortrait->gameObject()->activeSelf());  // a customer's own is left alone
    // Of the four lights just the one in the level's scene is switched off. Those of the
    // environment, of the scene that was there before and of the kept object stay on.
    EXPECT_FALSE(levelLight->gameObject()->activeSelf());
    EXPECT_TRUE(env.light->gameObject()->activeSelf());
    EXPECT_TRUE(mainLight->gameObject()->activeSelf());
    EXPECT_TRUE(keptLight->gameObject()->activeSelf());
  }
}

// The payout queue lives in the economy; the build only sees its visuals.
class VisualsOnly : public RewarderBase {
  ENGINE_COMPONENT(VisualsOnly)
};

TEST_F(LevelBuildTest, CustomersAndShopArePreparedAndHidden) {
  Environment env;
  services->scenes["env"] = [&](engine::Scene* s) { env.Build(s); };
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  // Rewarder and skills are attached after the manager is made but before the build is stepped to
  // its end, in time for the set-up that hands them the particles and the shop.
  auto* rewarder = manager->gameObject()->AddComponent<VisualsOnly>();
  // Two visuals, so that a set-up that filled in just the first would fail the loop below.
  rewarder->visuals.resize(2);
  manager->rewarder = rewarder;
  manager->skills = manager->gameObject()->AddComponent<Skills>();
  ASSERT_TRUE(BuildDone());

  EXPECT_EQ(manager->GetCustomers(), env.customers.get());
  // Customers and shop are active when the scene is built, so finding them inactive shows that the
  // build hid them after preparing them.
  EXPECT_FALSE(env.customers->gameObject()->activeSelf());
  for (const auto& visual : rewarder->visuals) EXPECT_EQ(visual.particles.get(), env.particles.get());
  EXPECT_EQ(manager->GetShop(), env.shop.get());
  EXPECT_EQ(env.shop->skills.get(), manager->skills.get());
  EXPECT_EQ(services->shopInits, 1);
  EXPECT_FALSE(env.shop->gameObject()->activeSelf());
}

TEST_F(LevelBuildTest, MissingPiecesAreLoggedAndTheBuildEndsAsAsked) {
  // An empty scene in place of the usual one, so the build finds no Steps in it.
  services->scenes["lvl0"] = [](engine::Scene*) {};
  // Level 0 goes straight into play, so ending "as asked" means playing, even with all three
  // pieces missing.
  engine::PlayerPrefs::SetInt("lev", 0);
  MakeManager({Entry("lvl0")});
  ASSERT_TRUE(BuildDone());
  EXPECT_TRUE(Logged(LogLevel::Error, "Cannot find customers component in environment scene"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Cannot find shop component in environment scene"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Cannot find Steps component in steps scene"));
  EXPECT_TRUE(manager->isPlaying());
  EXPECT_EQ(services->busy, 0);
}

// --- repeats and surprises ---

TEST_F(LevelBuildTest, RepeatsTakeLoopCustomersAndMayBeSurprises) {
  services->levelBundles["lvl0"] =
      R"({"customerResource": "authored", "request": "cake", "todo": "t", "displayNotepad": false})";
  services->levelBundles["vip"] = R"({"customerResource": "vip_customer"})";
  // The field global is the level number passed to CreateLevel. The list has a single entry, so 0
  // is its first showing and any higher number is a repeat.
  struct Case {
    const char* name;
    bool vip;
    int global;
    bool surpriseLoops;
    bool alwaysSurprise;
    const char* customer;
    bool surprise;
  };
  // The loop customers fit the number modulo two: 3 % 2 = 1 gives cust_b and 2 % 2 = 0 gives
  // cust_a. A VIP keeps its own customer on a repeat. The first row has surpriseLoops on but is no
  // repeat, so nothing changes; the last is a surprise without being a repeat and keeps the
  // authored customer.
  const Case cases[] = {
      {"authored", false, 0, true, false, "authored", false},
      {"repeat", false, 3, false, false, "cust_b", false},
      {"repeat of a VIP", true, 3, false, false, "vip_customer", false},
      {"surprise repeat", false, 2, true, false, "cust_a", true},
      {"always a surprise", false, 0, false, true, "authored", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager* m = MakeManager({c.vip ? Entry("vip", true) : Entry("lvl0")});
    m->loopCustomers = {"cust_a", "cust_b"};
    m->surpriseLoops = c.surpriseLoops;
    m->loopedLevelRequest = "surprise!";
    m->loopedLevelTodo = "surprise_todo";
    GameManager::AlwaysSurprise = c.alwaysSurprise;
    // Gives the manager its first frame, with the fields above already set, before the build of
    // the wanted number replaces its own.
    Step(1);
    m->CreateLevel(c.global, false, false);
    ASSERT_TRUE(BuildDone());
    Level* level = m->GetLevel();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->customerResource, c.customer);
    EXPECT_EQ(level->request, c.surprise ? "surprise!" : (c.vip ? "" : "cake"));
    if (c.surprise) {
      EXPECT_EQ(level->todo, "surprise_todo");
      // The bundle says false here, so true can only come from the surprise.
      EXPECT_TRUE(level->displayNotepad);
      EXPECT_FALSE(level->portrait);
    }
    // Destroyed at once and not at the end of the frame, so that two managers never live side by
    // side when the next pass makes its own.
    engine::Object::DestroyImmediate(m->gameObject());
  }
  // A static outlives the manager and the test; left on, it would turn levels of later tests into
  // surprises.
  GameManager::AlwaysSurprise = false;
}

// --- through the real scene loader and bundle cache ---

TEST_F(LevelBuildTest, TheFirstBuildThroughTheRealLoader) {
  LevelBuildServices::Set(nullptr);
  const std::filesystem::path scenes = std::filesystem::path(engine::Application::streamingAssetsPath()) / "Scenes";
  std::filesystem::create_directories(scenes);
  // The environment holds a Shop and Customers because a build logs an error for each one it can't
  // find, and this test ends by asking for no errors at all.
  std::ofstream(scenes / "env.json") << R"({"objects": [{"name": "Shop", "components": [{"type": "Shop"}]},
      {"name": "Customers", "components": [{"type": "Customers"}]}]})";
  // The Steps component names its steps by id, and "a" and "b" are the ids of the two objects
  // after it in the same file.
  std::ofstream(scenes / "lvl0.json") << R"({"objects": [
      {"name": "Steps", "components": [{"type": "Steps", "fields": {"steps": [{"id": "a"}, {"id": "b"}]}}]},
      {"name": "first", "id": "a", "components": [{"type": "PlaceholderStep", "fields": {"completeAfter": 0.5}}]},
      {"name": "second", "id": "b", "components": [{"type": "PlaceholderStep", "fields": {"completeAfter": 0.5}}]}]})";
  flow_test::WriteBundle("lvl0", {{"lvl0.json", flow_test::Bytes(R"({"type": "Level", "fields": {"request": "r"}})")}});
  // Removes the saved level that SetUp wrote, so this build is a first start: level 0, ending in
  // play.
  engine::PlayerPrefs::DeleteAll();
  // Made before the manager, so that the loader is there when the first build needs it.
  engine::GameObject::Create("SceneLoader")->AddComponent<SceneLoader>();
  MakeManager({Entry("lvl0")});
  ASSERT_TRUE(BuildDone());
  ASSERT_TRUE(manager->isPlaying());
  EXPECT_EQ(SceneLoader::inst->GetBusyCount(), 0);
  EXPECT_TRUE(SceneLoader::inst->isSceneLoaded("env"));
  EXPECT_TRUE(SceneLoader::inst->isSceneLoaded("lvl0"));
  ASSERT_TRUE(manager->GetSteps());
  ASSERT_TRUE(manager->GetLevelBundle());
  // One build has opened the bundle once, so the real cache must count exactly one reference.
  EXPECT_EQ(ManageBundle::Find(manager->GetLevelBundle())->refCount, 1);
  // The placeholder steps finish by themselves and the level ends.
  EXPECT_TRUE(StepUntil([&] { return manager->isInEndOfGame(); }, 300));

  // The next build swaps the scene for a fresh copy and keeps the count balanced.
  engine::Ref<Steps> old = manager->GetSteps();
  manager->CreateLevel(Mode::Menu);
  ASSERT_TRUE(BuildDone());
  EXPECT_EQ(manager->GetState(), State::Menu);
  // Both builds use the name lvl0, so the loaded check alone could not tell a fresh scene from the
  // old one. The dead handle shows that the old Steps were destroyed.
  EXPECT_FALSE(old);
  ASSERT_TRUE(manager->GetSteps());
  EXPECT_TRUE(SceneLoader::inst->isSceneLoaded("lvl0"));
  EXPECT_EQ(SceneLoader::inst->GetBusyCount(), 0);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

}  // namespace
