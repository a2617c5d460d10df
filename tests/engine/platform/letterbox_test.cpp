// The phone screen fitted into desktop windows of several shapes, and window
// points mapped back to phone-screen pixels.
#include "engine/platform/letterbox.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Letterbox, FitsThePhoneScreenWithItsShapeKeptAndCentred) {
  struct Case {
    const char* what;
    int windowW, windowH;
    float x, y, w, h;
  };
  // A 100 x 200 phone screen.
  const Case cases[] = {
      {"same shape, scaled up", 200, 400, 0, 0, 200, 400},
      {"wide window: bars left and right", 400, 400, 100, 0, 200, 400},
      {"tall window: bars above and below", 100, 400, 0, 100, 100, 200},
      {"smaller than the screen", 50, 50, 12.5f, 0, 25, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Letterbox box = Letterbox::Fit(100, 200, c.windowW, c.windowH);
    EXPECT_FLOAT_EQ(box.x, c.x);
    EXPECT_FLOAT_EQ(box.y, c.y);
    EXPECT_FLOAT_EQ(box.width, c.w);
    EXPECT_FLOAT_EQ(box.height, c.h);
  }
}

TEST(Letterbox, WindowPointsMapToPhonePixelsWithRowsUpAndNothingInTheBars) {
  const Letterbox wide = Letterbox::Fit(100, 200, 400, 400);  // phone at x 100..300, scale 2
  EXPECT_EQ(wide.ToScreen(200, 200), Vector2(50, 100));       // the middle
  EXPECT_EQ(wide.ToScreen(100, 0), Vector2(0, 200));          // top left corner
  EXPECT_EQ(wide.ToScreen(299, 399), Vector2(99.5f, 0.5f));   // near the bottom right
  EXPECT_FALSE(wide.ToScreen(99, 200).has_value());           // left bar
  EXPECT_FALSE(wide.ToScreen(300, 200).has_value());          // right bar
  // A finger dragged into a bar stays on the screen's edge.
  EXPECT_EQ(wide.ToScreenClamped(20, 100), Vector2(0, 150));
  EXPECT_EQ(wide.ToScreenClamped(390, 500), Vector2(100, 0));

  const Letterbox tall = Letterbox::Fit(100, 200, 100, 400);  // phone at y 100..300
  EXPECT_EQ(tall.ToScreen(50, 150), Vector2(50, 150));
  EXPECT_FALSE(tall.ToScreen(50, 50).has_value());
  // No window yet (size 0): nothing maps.
  EXPECT_FALSE(Letterbox::Fit(100, 200, 0, 0).ToScreen(0, 0).has_value());
}

}  // namespace
