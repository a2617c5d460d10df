// The end-of-level screen as the scene "main" ships it: every part the screen
// drives is wired, the x1 claim sits inside the reward group, its labels and
// text keys read in both languages, and a results sequence on the built
// first level runs through to its offer with the polaroid taken.

#include <string>

#include "economy/economy_test.h"
#include "economy/end_of_game_screen.h"
#include "engine/data/scene_manager.h"
#include "engine/render/screen.h"
#include "feedback/content_types.h"
#include "game/game_manager.h"
#include "support/helpers/helpers.h"
#include "support/text/text_manager.h"
#include "support/ui/force_auto_translate.h"

using engine::LogLevel;
using Game::EndOfGameScreen;

namespace {

// The base fixture gives each test an empty store and its own persistent folder; this one then
// loads the built scene and finds the screen in it. The tests read the component's wired fields
// directly, and the last one switches the screen on to run its sequence. No part is built by hand,
// so one left unwired in the scene shows up as a null field.
class EndScreenContentTest : public economy_test::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    RegisterContentTypes();
    // The base SetUp has just pointed this path at a fresh test folder, so it has to be set again
    // after that call and before the scene loads. The persistent path stays in the test's own
    // folder.
    engine::Application::set_streamingAssetsPath(std::string(CRAFT_BINARY_DIR) + "/data");
    ASSERT_TRUE(engine::Screen::SetResolution(135, 292));  // a small phone screen keeps the frames quick
    engine::SceneManager::LoadScene("main");
    Step(2);
    // Finds the screen although its object is inactive in the scene; a null result is caught by
    // the ASSERT_NE that opens each test.
    screen = Nivo::Helpers::Helpers::FindComponent<EndOfGameScreen>(false);
  }

  static bool Inside(const engine::Component* part, const engine::GameObject* group) {
    // The climb starts at the part itself, so a group also counts as inside itself, and ends above
    // the root, where the parent is null.
    for (const engine::Transform* t = part->transform(); t; t = t->parent())
      if (t == group->transform()) return true;
    return false;
  }

  EndOfGameScreen* screen = nullptr;
};

TEST_F(EndScreenContentTest, EveryPartOfTheScreenIsWiredAndTheClaimSitsInTheRewardGroup) {
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->gameObject()->activeSelf());
  EXPECT_TRUE(screen->levelComplete && screen->ressemblance && screen->art && screen->color);
  EXPECT_TRUE(screen->rewardAmountGroup && screen->rewardAmount && screen->claim && screen->claimRV);
  EXPECT_TRUE(screen->vip && screen->vipRewardText && screen->continueButton && screen->retryCannotCollect);
  EXPECT_TRUE(screen->polaroid && screen->polaroidImage && screen->polaroidCamera && screen->rewarder);
  ASSERT_EQ(screen->stars.size(), 3u);
  for (const auto& star : screen->stars) EXPECT_TRUE(star);
  EXPECT_TRUE(Inside(screen->claim.get(), screen->rewardAmountGroup.get()));
  EXPECT_FALSE(screen->polaroidCamera->enabled());
  EXPECT_LT(screen->oneStarReward.quantity, screen->twoStarsReward.quantity);
  EXPECT_LT(screen->twoStarsReward.quantity, screen->threeStarsReward.quantity);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(EndScreenContentTest, ItsTextsReadInEnglishAndChinese) {
  ASSERT_NE(screen, nullptr);
  auto* texts = Nivo::Txt::TextManager::inst.get();
  ASSERT_NE(texts, nullptr);
  std::vector<std::string> keys = {screen->levelCompleteTextFormatting, screen->levelFailedTextFormatting,
                                   screen->rewardAmountFormatting, screen->vipRewardFormatting};
  // The scene's labels were translated when it loaded (in the edition's Chinese).
  for (auto* label : screen->gameObject()->GetComponentsInChildren<Nivo::UI::ForceAutoTranslate>(true)) {
    const std::string text = label->gameObject()->GetComponent<engine::Text>()->text();
    EXPECT_FALSE(text.empty() || text[0] == '<') << label->gameObject()->name() << ": " << text;
  }
  for (auto language : {engine::SystemLanguage::English, engine::SystemLanguage::ChineseSimplified}) {
    texts->ChangeLanguage(language);
    for (const std::string& key : keys) {
      // A missing key becomes an empty string here and fails the next check, as does a text
      // opening with '<'.
      const std::string text = texts->GetText("global", key).value_or("");
      EXPECT_FALSE(text.empty() || text[0] == '<') << key << " in " << engine::EnumName(language);
      // Only a key with "formatting" in its name has to keep the {0} placeholder.
      if (key.find("formatting") != std::string::npos) {
        EXPECT_NE(text.find("{0}"), std::string::npos) << key;
      }
    }
  }
}

TEST_F(EndScreenContentTest, AResultsSequenceOnTheFirstLevelRunsToItsOffer) {
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(StepUntil([] { return GameManager::inst && !GameManager::inst->isBuilding(); }, 300));
  // Clearing after the build leaves only the sequence's own lines for the two error checks at the
  // end.
  engine::Log::ClearCaptured();
  screen->gameObject()->SetActive(true);
  // No strokes are played, so the number of stars is left open: a result with stars ends on the
  // video button, one without on the retry object.
  ASSERT_TRUE(StepUntil([&] { return screen->claimRV->gameObject()->activeSelf() ||
                                     screen->retryCannotCollect->activeSelf(); }, 900));
  EXPECT_TRUE(screen->polaroid->activeSelf());
  EXPECT_NE(screen->polaroidImage->texture(), nullptr);
  EXPECT_EQ(screen->levelComplete->text().find('<'), std::string::npos) << screen->levelComplete->text();
  screen->gameObject()->SetActive(false);
  // Closing must let go of the picture at once: no frame is stepped in between.
  EXPECT_EQ(screen->polaroidImage->texture(), nullptr);
  EXPECT_FALSE(Logged(LogLevel::Error, "EndOfGameScreen")) << CapturedText();
  EXPECT_FALSE(Logged(LogLevel::Error, "End Canvas")) << CapturedText();
}

}  // namespace
