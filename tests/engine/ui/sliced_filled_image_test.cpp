/*
 * Fills a framed sprite by different amounts and checks that the cut runs through border and
 * middle alike. The fixture stretches the sprite over a 100 x 20 bar; each case sets the fill,
 * takes a screenshot and sorts chosen pixels into nothing, border or middle by their colour.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sliced_filled_image.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

// A 16 x 16 sprite: a 4-pixel dark border (blue) around a light centre.
Sprite* FramedSprite() {
  // Point filtering and clamping keep the colours from blending at the border, so a probe sees
  // either pure blue or pure white.
  Texture2D* t = World::Get().CreateAsset<Texture2D>(16, 16);
  t->set_filterMode(FilterMode::Point);
  t->set_wrapMode(TextureWrapMode::Clamp);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
      t->SetPixel(x, y, edge ? Color(0.0f, 0.0f, 1.0f, 1.0f) : Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
  t->Apply();
  // The Vector4 marks 4 pixels on each side as the border that slicing keeps apart from the
  // stretched middle.
  return Sprite::Create(t, Rect(0, 0, 16, 16), Vector2(0.5f), 100.0f, 0, Vector4(4.0f));
}

enum class Seen { Nothing, Border, Middle };

Seen Classify(const ImageData& img, int x, int y) {
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
  int r = img.rgba[i], b = img.rgba[i + 2];
  // Blue is high in both sprite colours, so a low value means the background; red then tells the
  // white middle from the blue border.
  if (b < 40) return Seen::Nothing;
  return r > 200 ? Seen::Middle : Seen::Border;
}

class SlicedFilled : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    ASSERT_TRUE(Screen::SetResolution(120, 200));
    Canvas* canvas = ui::MakeCanvas("Canvas", 0, false);
    // Screen x 10..110, y 90..110 (row 0 at the bottom).
    bar = ui::MakeRect("Bar", canvas->transform(), Vector2(0.0f), Vector2(100.0f, 20.0f))
              ->gameObject()
              ->AddComponent<SlicedFilledImage>();
    bar->set_sprite(FramedSprite());
  }
  SlicedFilledImage* bar = nullptr;
};

TEST_F(SlicedFilled, TheFillCutsBorderAndMiddleTogether) {
  struct Probe {
    int x, y;
    Seen seen;
  };
  struct Case {
    const char* name;
    Image::FillMethod method;
    // 0 fills from the left or the bottom, 1 from the right.
    int origin;
    float amount;
    std::vector<Probe> probes;
  };
  const int mid = 100;  // the bar's middle row on screen
  // The bar spans x 10..110, y 90..110. Half of it cuts at x = 60, so 58 is drawn and 62 is not;
  // the vertical half cuts at y = 100. An amount of 0.02 leaves 2 pixels, x 10..12, narrower than
  // the border, so the border itself must be cut and not squeezed.
  const std::vector<Case> cases = {
      {"empty", Image::FillMethod::Horizontal, 0, 0.0f, {{12, mid, Seen::Nothing}, {60, mid, Seen::Nothing}}},
      {"half from the left",
       Image::FillMethod::Horizontal,
       0,
       0.5f,
       {{12, mid, Seen::Border}, {40, mid, Seen::Middle}, {40, 91, Seen::Border}, {58, mid, Seen::Middle},
        {62, mid, Seen::Nothing}, {107, mid, Seen::Nothing}}},
      {"half from the right",
       Image::FillMethod::Horizontal,
       1,
       0.5f,
       {{12, mid, Seen::Nothing}, {58, mid, Seen::Nothing}, {62, mid, Seen::Middle}, {107, mid, Seen::Border}}},
      {"full",
       Image::FillMethod::Horizontal,
       0,
       1.0f,
       {{12, mid, Seen::Border}, {60, mid, Seen::Middle}, {107, mid, Seen::Border}}},
      {"a sliver shows only the left border",
       Image::FillMethod::Horizontal,
       0,
       0.02f,
       {{10, mid, Seen::Border}, {13, mid, Seen::Nothing}}},
      {"half from the bottom",
       Image::FillMethod::Vertical,
       0,
       0.5f,
       {{60, 92, Seen::Border}, {60, 98, Seen::Middle}, {60, 102, Seen::Nothing}, {12, 98, Seen::Border}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One bar serves all cases, so each sets method, origin and amount anew and nothing carries
    // over from the case before.
    bar->set_fillMethod(c.method);
    bar->set_fillOrigin(c.origin);
    bar->set_fillAmount(c.amount);
    ImageData shot = ui::Screenshot();
    for (const Probe& p : c.probes) EXPECT_EQ(Classify(shot, p.x, p.y), p.seen) << "at " << p.x << ", " << p.y;
  }
}

}  // namespace
