// What the economy hands the screens' manager: the coins owned, for the
// shop's upgrade tag, and the album's replays.
#include "economy/screens_connection.h"

#include <gtest/gtest.h>

#include "economy/currency_counter.h"
#include "economy/economy_types.h"
#include "economy/polaroid_widget.h"
#include "economy_test.h"
#include "engine/core/game_object.h"
#include "game/game_manager.h"
#include "game/ui_manager.h"

namespace {

class ScreensConnectionTest : public economy_test::EconomyTest {
 protected:
  void TearDown() override {
    UIManager::CoinsOwned = nullptr;
    EconomyTest::TearDown();
  }
};

TEST_F(ScreensConnectionTest, TheCoinsOwnedAndAnAlbumReplayReachTheScreens) {
  RegisterEconomyTypes();
  engine::PlayerPrefs::SetInt("Coin", 120);
  ASSERT_TRUE(UIManager::CoinsOwned);
  EXPECT_EQ(UIManager::CoinsOwned(), 120);

  auto* go = engine::GameObject::Create("UIManager");
  go->SetActive(false);
  auto* ui = go->AddComponent<UIManager>();
  ui->polaroidsPopup = engine::GameObject::Create("album");
  go->SetActive(true);
  engine::GameObject::Create("GameManager")->AddComponent<GameManager>();

  // The replay closes the album and asks for a dry run of the level (this
  // manager has no level to build).
  PolaroidWidget::OnPlay.Raise(3);
  EXPECT_FALSE(ui->polaroidsPopup->activeSelf());
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "No level to build"));
}

}  // namespace
