/*
 * Draws a white box with a shadow, then with an outline, and reads single pixels of the screenshot
 * to see where the effect's copies land. Both effects go on the same box, one after the other.
 */
#include <gtest/gtest.h>

#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_effects.h"
#include "engine/ui/rect_transform.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

// Four bytes to a pixel, rows packed without gaps, row 0 at the bottom. In a shot 100 wide, (50,
// 50) starts at byte (50 * 100 + 50) * 4 = 20200.
Color32 Pixel(const ImageData& img, int x, int y) {
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
  return Color32(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]);
}

class MeshEffects : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    ASSERT_TRUE(Screen::SetResolution(100, 100));
    Canvas* canvas = ui::MakeCanvas("Canvas", 0, false);
    // Screen x 40..60, y 40..60.
    box = ui::MakeRect("Box", canvas->transform(), Vector2(0.0f), Vector2(20.0f, 20.0f))
              ->gameObject()
              ->AddComponent<Image>();
    box->set_color(Color(1, 1, 1, 1));
  }
  Image* box = nullptr;
};

TEST_F(MeshEffects, ShadowSitsUnderTheGraphicAndOutlineRingsIt) {
  auto* shadow = box->gameObject()->AddComponent<Shadow>();
  shadow->set_effectColor(Color(1, 0, 0, 1));
  // The shadow covers x 44..64, y 36..56, so (62, 38) lies in it but outside the box.
  shadow->set_effectDistance(Vector2(4, -4));
  ImageData shot = ui::Screenshot();
  EXPECT_EQ(Pixel(shot, 50, 50), Color32(255, 255, 255, 255)) << "the graphic stays on top";
  EXPECT_EQ(Pixel(shot, 62, 38), Color32(255, 0, 0, 255)) << "the shadow, down and right";
  EXPECT_EQ(Pixel(shot, 38, 62).r, 0) << "nothing up and left";
  // Must be off before the outline is checked, since both reach (62, 38).
  shadow->set_enabled(false);
  shot = ui::Screenshot();
  EXPECT_EQ(Pixel(shot, 62, 38).r, 0) << "switched off";

  auto* outline = box->gameObject()->AddComponent<Outline>();
  outline->set_effectColor(Color(0, 0, 1, 0.5f));
  outline->set_effectDistance(Vector2(3, 3));
  shot = ui::Screenshot();
  // Each point lies in just one shifted copy of the box: (38, 62) in the one moved by (-3, 3), x
  // 37..57, y 43..63. Half-transparent blue over black gives about 128.
  for (auto [x, y] : {std::pair{38, 62}, {62, 62}, {38, 38}, {62, 38}}) EXPECT_NEAR(Pixel(shot, x, y).b, 128, 2);
  EXPECT_EQ(Pixel(shot, 50, 50), Color32(255, 255, 255, 255));
}

}  // namespace
