// The polaroid album: save and load, a failed write, the widgets' pictures
// and the list of earlier levels.

#include <filesystem>
#include <fstream>
#include <memory>

#include "economy/polaroid_widget.h"
#include "economy/polaroids_filler.h"
#include "economy/polaroids_manager.h"
#include "economy_test.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/ui/raw_image.h"
#include "game/game_manager.h"

using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

// Tests pass a rendered Picture to the manager, then look at both places a polaroid lives: the jpg
// at File(level) and the star count in the player prefs under nst_ plus the level.
class PolaroidsTest : public economy_test::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    manager = engine::GameObject::Create("Polaroids")->AddComponent<PolaroidsManager>();
  }

  // A 32x24 picture of one colour.
  engine::RenderTexture* Picture(engine::Color colour) {
    // Each call replaces the previous texture, so a returned pointer is valid only until the next
    // call to Picture.
    target = std::make_unique<engine::RenderTexture>(32, 24, 16);
    target->Create();
    auto* cam = engine::GameObject::Create("Polaroid camera")->AddComponent<engine::Camera>();
    cam->set_backgroundColor(colour);
    cam->set_targetTexture(target.get());
    cam->Render();
    // Cleared so that this camera, which stays in the world, doesn't keep pointing at a texture
    // the next call destroys.
    cam->set_targetTexture(nullptr);
    return target.get();
  }
  std::string File(int level) const { return (dir / "persistent" / ("pol_" + std::to_string(level) + ".jpg")).string(); }

  PolaroidsManager* manager = nullptr;
  std::unique_ptr<engine::RenderTexture> target;
};

TEST_F(PolaroidsTest, ASavedPolaroidLoadsBackWithItsStarsAndAReplayReplacesIt) {
  ASSERT_TRUE(manager->SavePolaroid(Picture(engine::Color{1.0f, 0.0f, 0.0f, 1.0f}), 0, 2));
  EXPECT_TRUE(Logged(LogLevel::Info, "Polaroid saved: pol_0.jpg with 2 stars"));
  EXPECT_EQ(OnDisk("nst_0"), 2);
  ASSERT_TRUE(std::filesystem::exists(File(0)));
  // Starts at -1, a value no save here uses, so the 2 below must come from LoadPolaroid.
  int stars = -1;
  engine::Texture2D* picture = manager->LoadPolaroid(0, stars);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(stars, 2);
  EXPECT_EQ(picture->width(), 32);
  EXPECT_EQ(picture->height(), 24);
  // The loaded texture keeps no pixel copy for the CPU to read, so callers can show it but not
  // inspect its pixels.
  EXPECT_FALSE(picture->isReadable());
  // A replay writes over both.
  ASSERT_TRUE(manager->SavePolaroid(Picture(engine::Color{0.0f, 0.0f, 1.0f, 1.0f}), 0, 0));
  EXPECT_EQ(OnDisk("nst_0"), 0);
  // Zero stars still count as a polaroid; having none is a different state from having a score of
  // 0.
  EXPECT_TRUE(manager->HasPolaroid(0));
  EXPECT_FALSE(manager->HasPolaroid(1));
  EXPECT_EQ(PolaroidsManager::GetSaveKey(7), "nst_7");
  // No temporary file is left beside the picture.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "persistent"))
    if (entry.path().filename().string().rfind("pol_", 0) == 0) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(PolaroidsTest, AFailedWriteIsLoggedAndKeepsTheStars) {
  // A folder where the picture should go: no one, not even root, can write it.
  std::filesystem::create_directories(File(3));
  // A file inside makes the folder non-empty, so a plain remove can't clear it out of the way for
  // the picture.
  std::ofstream(std::filesystem::path(File(3)) / "keep") << "x";
  EXPECT_FALSE(manager->SavePolaroid(Picture(engine::Color{0.0f, 0.0f, 0.0f, 1.0f}), 3, 3));
  EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't save polaroid " + File(3) + ": "));
  // The result of SavePolaroid speaks for the picture: it was false, yet the 3 stars are stored.
  EXPECT_EQ(OnDisk("nst_3"), 3);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(File(3)) / "keep"));
  // Nothing was left behind, and the game goes on: the next level saves.
  EXPECT_TRUE(manager->SavePolaroid(Picture(engine::Color{0.0f, 0.0f, 0.0f, 1.0f}), 4, 1));
}

TEST_F(PolaroidsTest, AMissingOrDamagedPictureShowsNoPicture) {
  PlayerPrefs::SetInt("nst_1", 3);
  int stars = -1;
  EXPECT_EQ(manager->LoadPolaroid(1, stars), nullptr);
  EXPECT_EQ(stars, 3);
  // Checked before the damaged file is written: a picture that isn't there is a normal case and
  // logs no error, while one that can't be decoded does.
  EXPECT_EQ(Count(LogLevel::Error), 0);
  std::ofstream(File(1)) << "not a picture";
  EXPECT_EQ(manager->LoadPolaroid(1, stars), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't load polaroid " + File(1)));
}

TEST_F(PolaroidsTest, AWidgetDestroysOnlyThePictureItLoaded) {
  manager->SavePolaroid(Picture(engine::Color{1.0f, 0.5f, 0.0f, 1.0f}), 0, 1);
  // The placeholder belongs to the world rather than to the widget, so it has to survive both the
  // swap in InitWith and the deactivation.
  auto* placeholder = engine::World::Get().CreateAsset<engine::Texture2D>(2, 2);
  auto* go = engine::GameObject::Create("Widget");
  go->SetActive(false);
  auto* widget = go->AddComponent<PolaroidWidget>();
  widget->polaroid = engine::GameObject::Create("Picture")->AddComponent<engine::RawImage>();
  widget->polaroid->set_texture(placeholder);
  for (int i = 0; i < 3; ++i) widget->stars.push_back(engine::GameObject::Create("Star"));
  go->SetActive(true);
  widget->InitWith(0);
  EXPECT_FALSE(placeholder->destroyed());
  // A Ref turns false when its object is destroyed, which is how the check after the deactivation
  // sees that the loaded picture is gone.
  engine::Ref<engine::Texture> shown = widget->polaroid->texture();
  ASSERT_TRUE(shown);
  EXPECT_NE(shown.get(), placeholder);
  EXPECT_TRUE(widget->stars[0]->activeSelf());
  EXPECT_FALSE(widget->stars[1]->activeSelf());
  go->SetActive(false);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(placeholder->destroyed());
  // Zero stars: a picture without stars.
  manager->SavePolaroid(Picture(engine::Color{1.0f, 0.5f, 0.0f, 1.0f}), 0, 0);
  // Activating again reads the polaroid anew without another InitWith, so the star that was lit
  // goes dark. The level is kept too, and OnTapPlay reports it as 0.
  go->SetActive(true);
  EXPECT_FALSE(widget->stars[0]->activeSelf());
  int played = -1;
  PolaroidWidget::OnPlay.Add([&](int level) { played = level; }, widget);
  widget->OnTapPlay();
  EXPECT_EQ(played, 0);
}

TEST_F(PolaroidsTest, TheAlbumListsEarlierLevelsWithAPolaroidOnePerFrame) {
  auto* gm = engine::GameObject::Create("GameManager");
  // This object is never activated, so the test assigns GameManager::inst by hand before it calls
  // Fill.
  gm->SetActive(false);
  GameManager* game = gm->AddComponent<GameManager>();
  game->SetCurrentLevel(5);
  // With 5 as the current level the album should hold 0, 1 and 3: levels 2 and 4 have no entry,
  // and 5 is not an earlier level. No pictures are saved, so the star entry alone is enough to be
  // listed.
  for (int level : {0, 1, 3, 5}) PlayerPrefs::SetInt(PolaroidsManager::GetSaveKey(level), 1);
  auto* tpl = engine::GameObject::Create("Widget template");
  tpl->SetActive(false);
  auto* prefab = tpl->AddComponent<PolaroidWidget>();
  auto* holder = engine::GameObject::Create("Album");
  holder->SetActive(false);
  auto* filler = holder->AddComponent<Game::PolaroidsFiller>();
  filler->polaroidPrefab = prefab;
  // Turned off so that activating the holder starts no fill of its own and the frames can be
  // counted from the call to Fill.
  filler->autoFill = false;
  int filled = 0;
  Game::PolaroidsFiller::OnGlobalFilled.Add([&](Game::PolaroidsFiller*) { ++filled; }, filler);
  holder->SetActive(true);
  GameManager::inst = game;
  filler->Fill();
  Step();
  EXPECT_EQ(filler->GetWidgets().size(), 1u);
  // Three more frames are enough for the two remaining widgets. The event then has fired once for
  // the whole fill, not once per widget.
  Step(3);
  ASSERT_EQ(filler->GetWidgets().size(), 3u);
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(filler->GetWidgets()[0]->level, 0);
  EXPECT_EQ(filler->GetWidgets()[1]->level, 1);
  EXPECT_EQ(filler->GetWidgets()[2]->level, 3);
  // Deactivating the album empties its list, so widgets from one showing don't carry over into the
  // next.
  holder->SetActive(false);
  EXPECT_TRUE(filler->GetWidgets().empty());
}

}  // namespace
