// The screens' manager: what shows in each state, the VIP level played after
// a video or skipped (once, and the next build kept through a refresh), the
// customer hand-over on entering the menu, the eased progress bar with one
// pulse per activation, the step dots, the shop button and its tags, the
// level text and the input block.
#include "game/ui_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/player_prefs.h"
#include "engine/physics/physics_types.h"
#include "flow_test_support.h"
#include "game/ad_handler.h"
#include "game/customers.h"
#include "game/scripted_ads.h"
#include "game/unlock_manager.h"
#include "support/text/text_manager.h"
#include "support/ui/hide_world_canvases.h"
#include "support/ui/steps_widget.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Ref;
using flow_test::Entry;
using State = GameManager::State;

// The end-of-level screen as the manager sees it.
class FakeEndScreen : public EndOfGameScreenBase {
  ENGINE_COMPONENT(FakeEndScreen)

 public:
  // The amount that the VIP bonus text must show, as "+250 coins".
  int ComputeVipReward() override { return 250; }
};

// A step whose progress the test sets.
class DialStep : public Game::Step {
  ENGINE_COMPONENT(DialStep)

 public:
  float progress = 0.0f;
  // Asked anew at each update, so setting progress takes effect from the next frame.
  float GetProgression() override { return progress; }
  int GetScore() override { return -1; }
};

// Written as the bundle "baker", the name that the level bundles give as customerResource. Levels
// without that entry bring no customer.
const char* kCharacter = R"({"root": {"name": "Baker", "components": [{"type": "CapsuleCollider"}],
    "children": [{"name": "Body", "components": [{"type": "Animator"}], "children": [
        {"name": "TP Neck"}, {"name": "TP R Hand"}]}]}})";

class UIManagerTest : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The types have to be known before the character is built from its JSON, which names a
    // CapsuleCollider and an Animator.
    engine::RegisterAnimTypes();
    engine::RegisterPhysicsTypes();
    Nivo::Txt::TextManager::ResetForTests();
    flow_test::WriteBundle("baker", {{"baker.json", flow_test::Bytes(kCharacter)}});
    // Only stores how to build the environment. customers and shop are filled when the manager
    // loads the scene, so they are empty until a test has started a level.
    services->scenes["env"] = [this](engine::Scene* s) { BuildEnvironment(s); };
  }
  void TearDown() override {
    // CoinsOwned is static and may hold a lambda that refers to a local of the finished test, so
    // it must be cleared. MinLevelForShop is static as well, and the tests count on its value of
    // 2.
    UIManager::CoinsOwned = nullptr;
    UIManager::MinLevelForShop = 2;
    FlowTest::TearDown();
  }

  GameObject* Locator(engine::Scene* s, const char* name, float x) {
    GameObject* go = GameObject::CreateIn(s, name);
    go->transform()->set_position(engine::Vector3(x, 0, 0));
    return go;
  }
  void BuildEnvironment(engine::Scene* s) {
    auto* go = GameObject::CreateIn(s, "Customers");
    go->SetActive(false);
    customers = go->AddComponent<Customers>();
    // The three places lie on one line: in at x = 10, the desk at 0, out at -10.
    customers->customerStartLocator = Locator(s, "start", 10)->transform();
    customers->customerDeskLocator = Locator(s, "desk", 0)->transform();
    customers->customerByeLocator = Locator(s, "bye", -10)->transform();
    customers->customerIdles = {AnimPlayer::Idle{}};
    customers->customerIdles[0].stateName = "Idle";
    go->SetActive(true);
    shop = GameObject::CreateIn(s, "Shop")->AddComponent<Shop>();
  }

  static GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    return go;
  }
  // The manager with every screen and widget it drives.
  UIManager* MakeUI(const std::function<void(UIManager*)>& before = nullptr) {
    GameObject* go = GameObject::Create("UIManager");
    // Everything is wired while the object is inactive, so that the manager finds all its screens
    // and widgets when it wakes up.
    go->SetActive(false);
    go->AddComponent<HideWorldCanvases>();
    ui = go->AddComponent<UIManager>();
    ui->inputs = go->AddComponent<engine::GraphicRaycaster>();
    ui->menu = Child(go, "menu");
    ui->hud = Child(go, "hud");
    ui->shopUI = Child(go, "shop screen");
    ui->tapToPlay = Child(ui->menu.get(), "play")->AddComponent<engine::Button>();
    ui->tapToPlayVIP = Child(ui->menu.get(), "play vip")->AddComponent<engine::Button>();
    ui->tapToSkipVIP = Child(ui->menu.get(), "skip vip")->AddComponent<engine::Button>();
    ui->vipTitle = Child(ui->menu.get(), "vip title");
    ui->vipBonus = Child(ui->menu.get(), "vip bonus")->AddComponent<engine::Text>();
    ui->shopButton = Child(ui->menu.get(), "shop")->AddComponent<engine::Button>();
    ui->shopNew = Child(ui->shopButton->gameObject(), "new");
    ui->shopUpgradable = Child(ui->shopButton->gameObject(), "upgradable");
    ui->levelText = Child(ui->menu.get(), "level")->AddComponent<engine::Text>();
    ui->levelTextGame = Child(ui->hud.get(), "level")->AddComponent<engine::Text>();
    ui->vip = Child(ui->hud.get(), "vip badge");
    ui->stepsWidget = Child(ui->hud.get(), "dots")->AddComponent<StepsWidget>();
    GameObject* dot = GameObject::Create("dot");
    dot->SetActive(false);
    // The leading :: is needed: inside a fixture, plain Step names the method that advances the
    // world, not the type of the dots. The template object stays inactive; the widget makes its
    // dots from it.
    ui->stepsWidget->prefab = dot->AddComponent<::Step>();
    ui->stepsProgressionRoot = Child(ui->hud.get(), "progress");
    ui->stepProgression = Child(ui->stepsProgressionRoot.get(), "bar")->AddComponent<engine::SlicedFilledImage>();
    ui->pulseProgression = Child(ui->stepsProgressionRoot.get(), "pulse")->AddComponent<engine::Image>();
    ui->pulseProgression->set_color(engine::Color(1, 1, 1, 0.8f));
    ui->endOfGame = GameObject::Create("end screen")->AddComponent<FakeEndScreen>();
    ui->polaroids = Child(go, "album");
    // The last chance to set further fields, such as the shop fader, before the manager wakes up.
    if (before) before(ui);
    go->SetActive(true);
    return ui;
  }
  void AddText(const std::string& csv) {
    auto* go = GameObject::Create("TextManager");
    go->SetActive(false);
    auto* texts = go->AddComponent<Nivo::Txt::TextManager>();
    // Emptied before the object is switched on. The only table is the one parsed from the given
    // text and put in by hand under "global".
    texts->Locales = {};
    go->SetActive(true);
    Nivo::Txt::TextLocale table;
    ASSERT_TRUE(table.LoadLanguageData(csv, "english", true, "lockit/global"));
    texts->localeTable["global"] = std::move(table);
  }
  // Starts the game on the saved level `lev` and waits for the build.
  void Start(const std::vector<GameManager::LevelData>& list, int lev) {
    // The saved level must be written first, since the manager starts from it. The UI is made
    // before the manager so that it is there for the first build and its state changes.
    engine::PlayerPrefs::SetInt("lev", lev);
    MakeUI();
    MakeManager(list);
    ASSERT_TRUE(BuildDone());
  }
  // activeSelf ignores the parents, so a widget under a hidden menu can still count as shown. The
  // tests thus see what the manager did to the widget itself.
  static bool Shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
  template <class T>
  static bool Shown(const Ref<T>& c) {
    return c && c->gameObject()->activeSelf();
  }

  UIManager* ui = nullptr;
  // These are Refs because the objects can be destroyed during a test; a Ref then turns false
  // instead of dangling.
  Ref<Customers> customers;
  Ref<Shop> shop;
};

TEST_F(UIManagerTest, EachStateShowsItsScreen) {
  Start({Entry("lvl0"), Entry("lvl1"), Entry("lvl2")}, 2);
  struct Case {
    State state;
    bool menu, hud, shopUI, shopButton, endScreen, shopRoom;
  };
  // The rows run in this order on one manager, so each state is entered from the one above it and
  // must also undo what that one showed. The saved level is 2, high enough for the shop button to
  // appear in the menu.
  const Case cases[] = {
      {State::Playing, false, true, false, false, false, false},
      {State::EndOfGame, false, false, false, false, true, false},
      {State::Shop, false, false, true, false, false, true},
      {State::Menu, true, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::EnumName(c.state));
    manager->SetState(c.state, false, true);
    // Shorter than a fade, but no fader is set here, so the shop opens without waiting for one.
    StepSeconds(0.1);
    EXPECT_EQ(Shown(ui->menu), c.menu);
    EXPECT_EQ(Shown(ui->hud), c.hud);
    EXPECT_EQ(Shown(ui->shopUI), c.shopUI);
    EXPECT_EQ(Shown(ui->shopButton), c.shopButton);
    EXPECT_EQ(Shown(ui->endOfGame), c.endScreen);
    EXPECT_EQ(Shown(shop), c.shopRoom);
    EXPECT_EQ(Shown(ui->levelText), c.state == State::Menu);
    EXPECT_EQ(Shown(ui->levelTextGame), c.state == State::Playing);
    EXPECT_TRUE(Shown(ui->polaroids));
  }
}

TEST_F(UIManagerTest, TheShopFadesInBeforeItOpensAndOutAfter) {
  GameObject* fader = GameObject::Create("fader");
  auto* image = fader->AddComponent<engine::Image>();
  image->set_color(engine::Color(0, 0, 0, 1));
  fader->SetActive(false);
  engine::PlayerPrefs::SetInt("lev", 2);
  MakeUI([&](UIManager* m) { m->shopFader = image; });
  MakeManager({Entry("lvl0"), Entry("lvl1"), Entry("lvl2")});
  ASSERT_TRUE(BuildDone());
  auto* hide = ui->GetComponent<HideWorldCanvases>();
  EXPECT_FALSE(hide->enabled());

  manager->GoToShop();
  EXPECT_TRUE(fader->activeSelf());
  // The world canvases are hidden from the start of the fade, while the shop itself appears only
  // once the screen is covered.
  EXPECT_TRUE(hide->enabled());
  EXPECT_FALSE(Shown(shop));
  StepSeconds(0.15);  // past the fade in (0.125 s)
  EXPECT_TRUE(Shown(shop));
  EXPECT_TRUE(Shown(ui->shopUI));
  // The same key that later puts the shop button's "new" tag out.
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("visitedshop"));
  StepSeconds(0.3);
  EXPECT_FALSE(fader->activeSelf());
  EXPECT_FALSE(hide->enabled());

  // Leaving while the fade runs closes the shop for good.
  manager->GoToShop();
  // Less than the 0.125 s of the fade in, so the shop has not opened yet. Going back to the menu
  // must also call off the pending opening; otherwise the shop would appear behind the menu a
  // moment later.
  StepSeconds(0.05);
  manager->GoToMenu();
  StepSeconds(0.5);
  EXPECT_FALSE(Shown(shop));
  EXPECT_FALSE(fader->activeSelf());
  EXPECT_TRUE(Shown(ui->menu));
}

TEST_F(UIManagerTest, AVipLevelPlaysOnlyAfterTheVideoSucceeds) {
  auto* ads = GameObject::Create("ads")->AddComponent<ScriptedAds>();
  AddText("Key;English\nvipbonusformatting;+{0} coins\nlevelformatting;Level {0}");
  Start({Entry("lvl0"), Entry("vip", true)}, 1);
  EXPECT_FALSE(Shown(ui->tapToPlay));
  EXPECT_TRUE(Shown(ui->tapToPlayVIP));
  EXPECT_TRUE(Shown(ui->vipTitle));
  // The placeholder is filled with the end screen's reward. The level text counts from 1, so the
  // level with index 1 reads "Level 2".
  EXPECT_EQ(ui->vipBonus->text(), "+250 coins");
  EXPECT_EQ(ui->levelText->text(), "Level 2");

  // Refused: the reason is logged and the menu stays as it was.
  ui->tapToPlayVIP->onClick().Invoke();
  ASSERT_EQ(ads->requests.size(), 1u);
  EXPECT_EQ(ads->requests[0].placement, "mission_qopt");
  // The test plays the part of the video: nothing happens between the tap and one of the two
  // callbacks. After a failure the button must work again, which the second request shows.
  ads->requests[0].onFailure("The video was closed before its end");
  EXPECT_TRUE(Logged(LogLevel::Error, "The video was closed before its end"));
  EXPECT_EQ(manager->GetState(), State::Menu);
  EXPECT_TRUE(Shown(ui->tapToPlayVIP));

  ui->tapToPlayVIP->onClick().Invoke();
  ASSERT_EQ(ads->requests.size(), 2u);
  ads->requests[1].onSuccess();
  // The level starts inside the success callback; no frame is stepped before this check.
  EXPECT_EQ(manager->GetState(), State::Playing);
  EXPECT_TRUE(Shown(ui->vip));
  EXPECT_EQ(ui->levelTextGame->text(), "Level 2");
}

TEST_F(UIManagerTest, AReplayedVipLevelShowsThePlainPlayButton) {
  Start({Entry("lvl0"), Entry("vip", true), Entry("lvl2")}, 2);
  // The saved level is already 2, so level 1 is being replayed. A replay costs no video, and the
  // badge stays off in play as well.
  manager->CreateLevel(1, false, true);
  ASSERT_TRUE(BuildDone());
  ui->RefreshUI();
  EXPECT_TRUE(Shown(ui->tapToPlay));
  EXPECT_FALSE(Shown(ui->tapToPlayVIP));
  EXPECT_FALSE(Shown(ui->vipTitle));
  manager->Play();
  EXPECT_FALSE(Shown(ui->vip));
}

TEST_F(UIManagerTest, SkippingAVipLevelSkipsOnceAndBuildsTheNextLevel) {
  // Gives the VIP level a customer, so that there is someone to send off when it is skipped.
  services->levelBundles["vip"] = R"({"customerResource": "baker"})";
  Start({Entry("lvl0"), Entry("vip", true), Entry("lvl2"), Entry("lvl3")}, 1);
  Ref<Customer> vipCustomer = customers->GetCustomer();
  ASSERT_TRUE(vipCustomer);
  int skips = 0;
  UIManager::OnSkipVIP.Add([&] { ++skips; });

  ui->tapToSkipVIP->onClick().Invoke();
  // The progress is saved before the wait for the next build, so closing the game meanwhile does
  // not bring the skipped level back.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("lev"), 2);  // saved at once
  EXPECT_EQ(vipCustomer->GetState(), Customer::State::SayingBye);
  EXPECT_FALSE(Shown(ui->tapToPlayVIP));
  EXPECT_FALSE(ui->inputs->enabled());
  // Invoke calls the button directly and does not pass through the disabled raycaster. The manager
  // itself therefore has to refuse the second skip, otherwise the level would go on to 3.
  ui->tapToSkipVIP->onClick().Invoke();  // the second tap of a double tap
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(manager->GetCurrentLevel(), 2);

  // A state change meanwhile keeps the pending build.
  manager->GoToShop();
  manager->GoToMenu();
  // The build starts about 1.5 s after the skip: after 1.4 s level 1 is still the loaded one
  // although the current level is 2, and after 1.6 s the build has begun.
  StepSeconds(1.4);
  EXPECT_EQ(manager->GetLoadedLevel(), 1);
  StepSeconds(0.2);
  ASSERT_TRUE(BuildDone());
  EXPECT_EQ(manager->GetLoadedLevel(), 2);
  EXPECT_EQ(manager->GetCurrentLevel(), 2);
  EXPECT_EQ(manager->GetState(), State::Menu);
  EXPECT_TRUE(Shown(ui->tapToPlay));
  EXPECT_TRUE(ui->inputs->enabled());
  // A further report of 0 after the build must not bring back the block that the skip had put on
  // the input.
  ui->OnBusy(0);
  EXPECT_TRUE(ui->inputs->enabled());
  EXPECT_EQ(skips, 1);
}

TEST_F(UIManagerTest, TheMenuSendsTheOldCustomerOffAndBringsTheNewOne) {
  services->levelBundles["lvl1"] = R"({"customerResource": "baker"})";
  services->levelBundles["lvl2"] = R"({"customerResource": "baker"})";
  Start({Entry("lvl0"), Entry("lvl1"), Entry("lvl2")}, 1);
  Ref<Customer> first = customers->GetCustomer();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->level, 1);
  Step(2);
  EXPECT_TRUE(first->isWalking());

  // After a won level the old customer says goodbye and the new one walks
  // in 1 s / 2 later.
  StepSeconds(5.0);
  manager->MoveToNextLevel();
  manager->CreateLevel(GameManager::SequenceMode::Menu);
  ASSERT_TRUE(BuildDone());
  Ref<Customer> second = customers->GetCustomer();
  ASSERT_TRUE(second);
  // Both customers exist for a while: the Ref to the first is still valid below, as it has to walk
  // out while the second waits.
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(second->level, 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetState(), Customer::State::SayingBye);
  // The delay is 0.5 s, so the new customer still stands at 0.4 s and walks at 0.6 s.
  StepSeconds(0.4);
  EXPECT_FALSE(second->isWalking());
  StepSeconds(0.2);
  EXPECT_TRUE(second->isWalking());

  // Back from the shop on the same level: a fresh customer walks in at once.
  manager->GoToShop();
  EXPECT_FALSE(second->gameObject()->activeSelf());
  manager->GoToMenu();
  Step(2);
  Ref<Customer> third = customers->GetCustomer();
  ASSERT_TRUE(third);
  // The customer hidden on entering the shop is destroyed, not reused, when the menu brings in the
  // fresh one.
  EXPECT_FALSE(second);
  EXPECT_TRUE(third->isWalking());
}

// --- the progress bar and the dots ---

class UIManagerStepsTest : public UIManagerTest {
 protected:
  void SetUp() override {
    UIManagerTest::SetUp();
    // The lambda reads numSteps when the level is loaded, not when it is stored. A test may
    // therefore still change the number between SetUp and Start.
    services->scenes["dial"] = [this](engine::Scene* s) {
      auto* go = GameObject::CreateIn(s, "Steps");
      go->SetActive(false);
      auto* steps = go->AddComponent<Steps>();
      steps->root = GameObject::CreateIn(s, "item");
      for (int i = 0; i < numSteps; ++i) {
        auto* step = GameObject::CreateIn(s, "dial" + std::to_string(i))->AddComponent<DialStep>();
        // Step 1 is the one without progress, used to see the bar disappear.
        step->showProgress = i != 1;
        dials.emplace_back(step);
        steps->steps.emplace_back(step);
      }
      go->SetActive(true);
    };
    services->levelBundles["dial"] = "{}";
  }
  int numSteps = 3;
  std::vector<Ref<DialStep>> dials;
};

TEST_F(UIManagerStepsTest, TheBarEasesAndPulsesOncePerActivation) {
  Start({Entry("dial")}, 0);
  // A list with a single level goes straight into play, without a stop at the menu.
  ASSERT_EQ(manager->GetState(), State::Playing);
  std::vector<Game::Step*> completed;
  UIManager::OnProgressionComplete.Add([&](Game::Step* s) { completed.push_back(s); });
  engine::SlicedFilledImage* bar = ui->stepProgression.get();
  Step(1);
  EXPECT_TRUE(Shown(ui->stepsProgressionRoot));
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);

  dials[0]->progress = 0.5f;
  Step(1);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.125f);  // a quarter of the way
  dials[0]->progress = 1.0f;
  Step(1);
  // Each frame covers a quarter of what is left: from 0.125 towards 1.0 that is 0.125 + 0.21875 =
  // 0.34375. The completion is reported in this same frame, since it follows the step's own
  // progress and not the bar, which is only a third full.
  EXPECT_NEAR(bar->fillAmount(), 0.125f + 0.875f * 0.25f, 1e-5f);
  EXPECT_EQ(completed, std::vector<Game::Step*>{dials[0].get()});
  EXPECT_TRUE(Shown(ui->pulseProgression));
  // At a quarter per frame about 0.0001 is left after 30 frames, well inside the limit. The step
  // reports full progress all the while, yet must not be announced again.
  Step(30);
  EXPECT_EQ(completed.size(), 1u);
  EXPECT_GT(bar->fillAmount(), 0.99f);
  EXPECT_FALSE(Shown(ui->pulseProgression));  // its scale tween ended

  // A reset empties the bar at once; the step activated again pulses again.
  dials[0]->progress = 0.0f;
  // Easing applies only upwards; a fall to 0 is shown in the next frame.
  Step(1);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
  // Without a new activation, reaching 1.0 a second time would not count, as the completion is
  // kept to one per activation.
  manager->GetSteps()->ActivateStep(0, false);
  dials[0]->progress = 1.0f;
  Step(1);
  EXPECT_EQ(completed.size(), 2u);

  // A step without progress hides the bar; so does the last step.
  manager->GetSteps()->ActivateStep(1, false);
  Step(1);
  EXPECT_FALSE(Shown(ui->stepsProgressionRoot));
  manager->GetSteps()->ActivateStep(0, false);
  Step(1);
  EXPECT_TRUE(Shown(ui->stepsProgressionRoot));
  manager->GetSteps()->ActivateStep(2, false);
  Step(1);
  EXPECT_FALSE(Shown(ui->stepsProgressionRoot));
}

TEST_F(UIManagerStepsTest, TheDotsLeaveOutTheLastStep) {
  struct Case {
    int steps;
    int dots;
    std::vector<int> activeAfterEach;  // after activating step 0, 1, ...
  };
  // Three steps make two dots, and activating step 2 moves activeStep to 2, one past the last dot,
  // so both show as done. A single step makes no dots and activeStep stays 0.
  const Case cases[] = {{3, 2, {0, 1, 2}}, {1, 0, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    engine::World::Reset();
    SetUp();
    // Has to come after SetUp and before Start, which loads the level and builds the steps.
    numSteps = c.steps;
    Start({Entry("dial")}, 0);
    EXPECT_EQ(ui->stepsWidget->GetNumSteps(), c.dots);
    for (int i = 0; i < c.steps; ++i) {
      manager->GetSteps()->ActivateStep(i, false);
      EXPECT_EQ(ui->stepsWidget->activeStep, c.activeAfterEach[static_cast<std::size_t>(i)]) << i;
    }
    manager->GetSteps()->FinishUp();
    EXPECT_EQ(ui->stepsWidget->activeStep, c.dots);
    EXPECT_EQ(manager->GetState(), State::EndOfGame);
    // Loading a level appends to dials, so the steps of this row are dropped before the next one.
    dials.clear();
  }
}

// --- the shop button ---

TEST_F(UIManagerTest, TheShopButtonAndItsTags) {
  auto* unlocks = GameObject::Create("unlocks");
  unlocks->SetActive(false);
  auto* store = unlocks->AddComponent<UnlockManager>();
  UnlockManager::UnlocksIndex = 0;
  // One price in coins and one in videos. Only the coin price may light the upgrade tag, which
  // shows whether the manager looks at the currency and not just at the amount.
  store->allUnlocks = {UnlockManager::UnlockList{
      "list",
      {UnlockManager::Unlock{"shop_2", UnlockManager::UnlockType::Unlocked, false, {Currency::Coin, 100}},
       UnlockManager::Unlock{"canon_2", UnlockManager::UnlockType::Unlocked, false,
                             {Currency::RewardedVideo, 1}}}}};
  unlocks->SetActive(true);
  int coins = 0;
  // Refers to the local variable, so changing coins and calling RefreshUI is enough to show the
  // manager another balance.
  UIManager::CoinsOwned = [&] { return coins; };

  Start({Entry("lvl0"), Entry("lvl1"), Entry("lvl2")}, 1);
  EXPECT_FALSE(Shown(ui->shopButton));  // level index 1, shop from 2

  // Two skills of two levels each; the first one's next level costs a video.
  GameObject* skillsObject = GameObject::Create("skills");
  skillsObject->SetActive(false);
  auto* skills = skillsObject->AddComponent<Skills>();
  skills->skills = {Skills::Skill{SkillType::Canon, {{}, {}}}, Skills::Skill{SkillType::Shop, {{}, {}}}};
  skillsObject->SetActive(true);
  // Assigned before the next level is built, so that the menu it leads to already takes the skills
  // into account.
  manager->skills = skills;
  manager->MoveToNextLevel();
  manager->CreateLevel(GameManager::SequenceMode::Menu);
  ASSERT_TRUE(BuildDone());
  EXPECT_TRUE(Shown(ui->shopButton));
  EXPECT_TRUE(Shown(ui->shopNew));
  EXPECT_FALSE(Shown(ui->shopUpgradable));  // 0 coins; the video price never lights it

  coins = 100;
  // Exactly the price of 100 is enough. With both reasons present the tags take turns: the upgrade
  // tag comes first and after about 2 s gives way to "new".
  ui->RefreshUI();
  EXPECT_TRUE(Shown(ui->shopUpgradable));
  EXPECT_FALSE(Shown(ui->shopNew));
  StepSeconds(2.1);
  EXPECT_FALSE(Shown(ui->shopUpgradable));
  EXPECT_TRUE(Shown(ui->shopNew));

  engine::PlayerPrefs::SetInt("visitedshop", 1);
  // One coin short of the price. With the shop visited as well, neither reason is left and both
  // tags go out.
  coins = 99;
  ui->RefreshUI();
  EXPECT_FALSE(Shown(ui->shopNew));
  EXPECT_FALSE(Shown(ui->shopUpgradable));
}

TEST_F(UIManagerTest, TheInputWaitsForTheBuildAndTheUpgradeShow) {
  Start({Entry("lvl0"), Entry("lvl1")}, 1);
  ui->OnBusy(1);
  EXPECT_FALSE(ui->inputs->enabled());
  shop->SetUpgrading(true);
  // The end of the loading alone would free the input, but the running upgrade show keeps it
  // blocked.
  ui->OnBusy(0);
  EXPECT_FALSE(ui->inputs->enabled());
  shop->SetUpgrading(false);
  // No further OnBusy call is made: the end of the upgrade has to free the input by itself.
  EXPECT_TRUE(ui->inputs->enabled());
}

TEST_F(UIManagerTest, ASecondManagerReplacesTheFirst) {
  UIManager* first = MakeUI();
  // Kept to see the first manager disappear; the plain pointer first may no longer be used after
  // the second MakeUI.
  Ref<UIManager> old(first);
  UIManager* second = MakeUI();
  EXPECT_TRUE(Logged(LogLevel::Error, "Another UIManager was there"));
  EXPECT_FALSE(old);
  EXPECT_EQ(UIManager::inst.get(), second);
}

}  // namespace
