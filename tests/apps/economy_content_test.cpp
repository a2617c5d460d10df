// The economy's shipped content: the gift schedules of the shared bundle and
// the counters, payout queue and item table of the scene "main" read without
// an error, and every gift is an item the store knows.

#include <filesystem>
#include <set>

#include "economy/currency_counter.h"
#include "economy/polaroids_filler.h"
#include "economy/polaroids_manager.h"
#include "economy/rewarder.h"
#include "economy/unlocks.h"
#include "economy/economy_test.h"
#include "feedback/content_types.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/scene_manager.h"
#include "engine/render/render_texture.h"
#include "game/game_manager.h"
#include "game/unlock_manager.h"
#include "support/helpers/helpers.h"

using engine::LogLevel;

namespace {

// Loads the shipped bundle and the scene "main" inside the test process and checks the objects
// they produce. SetUp registers the content types and points the streaming assets path at the
// build's data, which has to happen before a test loads anything. The tests then step frames so
// that the scene's managers exist before their inst pointers are used, and end by requiring that
// no error was logged.
class EconomyContentTest : public economy_test::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    RegisterContentTypes();
    engine::Application::set_streamingAssetsPath(std::string(CRAFT_BINARY_DIR) + "/data");
  }
};

TEST_F(EconomyContentTest, TheGiftSchedulesNameItemsOfTheStoreInAscendingLevels) {
  engine::AssetBundle* shared =
      engine::AssetBundle::LoadFromFile(std::string(CRAFT_BINARY_DIR) + "/data/AssetBundles/android/shared");
  ASSERT_NE(shared, nullptr);
  auto* prefab = shared->LoadAsset<engine::GameObject>("unlock_schedule");
  ASSERT_NE(prefab, nullptr);
  auto* unlocks = prefab->GetComponent<Game::Unlocks>();
  ASSERT_NE(unlocks, nullptr);
  ASSERT_EQ(unlocks->allUnlocks.size(), 2u);

  engine::SceneManager::LoadScene("main");
  Step(2);
  ASSERT_TRUE(UnlockManager::inst);
  std::set<std::string> known;
  // Collects the ids first, so each gift below is looked up by its short name in the store's own
  // table.
  for (const auto& entry : UnlockManager::inst->GetUnlocks()) known.insert(entry.id);
  for (const auto& schedule : unlocks->allUnlocks) {
    // Starts again at 0 for each schedule, so a first level must be at least 1 and a repeated
    // level fails: 3, 5, 5 stops being ascending at the second 5.
    int previous = 0;
    for (const auto& unlock : schedule.unlocks) {
      // Fatal because the item is dereferenced just below.
      ASSERT_TRUE(unlock.item) << schedule.name << " at " << unlock.level;
      EXPECT_GT(unlock.level, previous) << schedule.name;
      previous = unlock.level;
      EXPECT_TRUE(known.count(unlock.item->GetShortName())) << unlock.item->GetShortName();
    }
  }
  EXPECT_NE(CurrencyCounter::FindCounter(Currency::Coin), nullptr);
  EXPECT_NE(CurrencyCounter::FindCounter(Currency::RewardedVideo), nullptr);
  ASSERT_TRUE(Rewarder::inst);
  ASSERT_EQ(Rewarder::inst->visuals.size(), 1u);
  // Once the level is built, the coins fly from the customers' camera.
  ASSERT_TRUE(StepUntil([] { return GameManager::inst && !GameManager::inst->isBuilding(); }, 300));
  // Checked only after the build has finished, within 300 steps, because the particles are
  // expected from the built level.
  ASSERT_TRUE(Rewarder::inst->visuals[0].particles);
  EXPECT_EQ(Rewarder::inst->visuals[0].particles->gameObject()->name(), "Coin Burst");
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(EconomyContentTest, TheAlbumShowsTheEarlierLevelsPolaroids) {
  engine::SceneManager::LoadScene("main");
  Step(2);
  ASSERT_TRUE(PolaroidsManager::inst);
  engine::RenderTexture picture(48, 48, 16);
  picture.Create();
  // Stores a picture for level 0 with a value of 2, which the star checks at the end rely on.
  ASSERT_TRUE(PolaroidsManager::inst->SavePolaroid(&picture, 0, 2));
  // Moves on to level 1, which makes level 0 an earlier level and the album's one expected entry.
  GameManager::inst->SetCurrentLevel(1);
  auto* filler = Nivo::Helpers::Helpers::FindComponent<Game::PolaroidsFiller>(false);
  ASSERT_NE(filler, nullptr);
  filler->transform()->root()->gameObject()->SetActive(true);  // the album opens
  Step(3);
  // Fatal, because the first widget is taken from the list next.
  ASSERT_EQ(filler->GetWidgets().size(), 1u);
  PolaroidWidget* widget = filler->GetWidgets()[0].get();
  EXPECT_TRUE(widget->gameObject()->activeInHierarchy());
  EXPECT_NE(widget->polaroid->texture(), nullptr);
  // The stars count from index 0, so a stored 2 lights index 1 and leaves index 2 dark.
  EXPECT_TRUE(widget->stars[1]->activeSelf());
  EXPECT_FALSE(widget->stars[2]->activeSelf());
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

}  // namespace
