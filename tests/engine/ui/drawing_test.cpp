/*
 * Draws small UI scenes on a 120 x 200 screen and checks the pictures, the text layouts and the
 * logged errors. DrawingTest sets up the screen and one canvas; a test hangs graphics under that
 * canvas with Add, takes a screenshot, and then compares it with a stored picture, reads single
 * pixels or counts those that differ from black. Canvas positions count from the centre and
 * picture pixels from the bottom left, so canvas (0, 0) is pixel (60, 100). The tween test steps
 * time and reads properties instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_threads.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

const std::string kGolden = std::string(CRAFT_SOURCE_DIR) + "/tests/engine/ui/golden/";

// A 16 x 16 sprite: a 4-pixel dark border around a light centre, with that border as nine-slice.
Sprite* FramedSprite(Vector4 border = Vector4(4.0f)) {
  Texture2D* t = World::Get().CreateAsset<Texture2D>(16, 16);
  t->set_filterMode(FilterMode::Point);
  t->set_wrapMode(TextureWrapMode::Clamp);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
      t->SetPixel(x, y, edge ? Color(0.1f, 0.2f, 0.6f, 1.0f) : Color(0.9f, 0.9f, 0.8f, 1.0f));
    }
  t->Apply();
  return Sprite::Create(t, Rect(0, 0, 16, 16), Vector2(0.5f), 100.0f, 0, border);
}

class DrawingTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // If the size can't be set, the fatal assertion ends SetUp and googletest skips the test body,
    // so no test runs with canvas still null.
    ASSERT_TRUE(Screen::SetResolution(120, 200));
    canvas = ui::MakeCanvas("Canvas", 0, false);
  }
  template <class G>
  G* Add(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    return ui::MakeRect(name, parent, pos, size)->gameObject()->template AddComponent<G>();
  }
  // Reads one RGBA pixel of four bytes, with rows counted from the bottom. In a 120-wide picture
  // (12, 102) starts at byte (102 * 120 + 12) * 4 = 49008. x and y must lie inside the picture.
  Color32 Pixel(const ImageData& img, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
    return Color32(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]);
  }
  Canvas* canvas = nullptr;
};

TEST_F(DrawingTest, SlicedMaskedAndFilledScreenMatchesGolden) {
  // Centred on pixel (60, 140), so the panel covers x 10 to 110 and y 100 to 180. The spot checks
  // at the end depend on these numbers.
  Image* panel = Add<Image>("Panel", canvas->transform(), Vector2(0.0f, 40.0f), Vector2(100.0f, 80.0f));
  panel->set_sprite(FramedSprite());
  panel->set_type(Image::Type::Sliced);
  panel->gameObject()->AddComponent<Mask>();
  // Sticks out of the panel: the mask cuts it.
  Image* bar = Add<Image>("Bar", panel->transform(), Vector2(40.0f, 0.0f), Vector2(80.0f, 16.0f));
  // The bar spans x 60 to 140 around (100, 140). Only 60 to 110 lies on the panel, so pixel 115 is
  // inside the bar yet must stay black.
  bar->set_color(Color(0.9f, 0.2f, 0.2f, 1.0f));
  Image* ring = Add<Image>("Ring", canvas->transform(), Vector2(-25.0f, -50.0f), Vector2(50.0f, 50.0f));
  ring->set_color(Color(0.2f, 0.8f, 0.3f, 1.0f));
  ring->set_type(Image::Type::Filled);
  ring->set_fillMethod(Image::FillMethod::Radial360);
  ring->set_fillAmount(0.75f);
  Image* faded = Add<Image>("Faded", canvas->transform(), Vector2(30.0f, -50.0f), Vector2(40.0f, 40.0f));
  faded->set_color(Color(1.0f, 1.0f, 0.0f, 1.0f));
  // The group halves the alpha of the opaque yellow; over black, red becomes 0.5 * 255 = 127.5,
  // hence the 128 with a tolerance of 3 below.
  faded->gameObject()->AddComponent<CanvasGroup>()->set_alpha(0.5f);
  ImageData shot = ui::Screenshot();
  EXPECT_TRUE(ui::MatchesGolden(shot, kGolden + "sliced_masked_filled.png"));
  // Spot checks that hold whatever the golden says.
  Color32 border = Pixel(shot, 12, 102);  // the panel's left border (canvas x 10..14)
  EXPECT_LT(border.r, 60);
  EXPECT_GT(border.b, 120);
  EXPECT_EQ(Pixel(shot, 115, 140), Color32(0, 0, 0, 255));  // the bar is cut at the panel's edge
  EXPECT_GT(Pixel(shot, 100, 140).r, 200);
  EXPECT_NEAR(Pixel(shot, 90, 50).r, 128, 3);  // half-faded yellow over black
}

TEST_F(DrawingTest, ChineseTextRendersGlyphPixelsAndMissingGlyphFallsBack) {
  if (!Font::GetDefault()) GTEST_SKIP() << "no default font on this machine";
  Text* text = Add<Text>("Label", canvas->transform(), Vector2(0.0f), Vector2(120.0f, 60.0f));
  text->set_fontSize(24);
  text->set_alignment(TextAnchor::MiddleCenter);
  text->set_text("你好");
  ImageData shot = ui::Screenshot();
  int lit = ui::CountPixelsDifferentFrom(shot, Vector4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_GT(lit, 60);
  // A missing character also takes one quad, so the count alone can't prove that real glyphs were
  // drawn; the HasCharacter check after it rules out the fallback box for the first character.
  EXPECT_EQ(text->lastLayout().glyphQuads, 2);
  EXPECT_TRUE(Font::GetDefault()->HasCharacter(U'你'));

  // A character the font lacks draws the missing-glyph box instead.
  const char32_t missing = 0x1F9A9;
  ASSERT_FALSE(Font::GetDefault()->HasCharacter(missing));
  // The bytes are U+1F9A9 in UTF-8. The literal is split before the 1 because a hex escape takes
  // every hex digit that follows, so \xA91 would be read as one escape.
  text->set_text("A\xF0\x9F\xA6\xA9" "1");
  ImageData shot2 = ui::Screenshot();
  EXPECT_EQ(text->lastLayout().glyphQuads, 3);
  EXPECT_GT(ui::CountPixelsDifferentFrom(shot2, Vector4(0.0f, 0.0f, 0.0f, 1.0f)), 20);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(DrawingTest, RichTextColoursBoldAndWrapping) {
  if (!Font::GetDefault()) GTEST_SKIP() << "no default font on this machine";
  Text* text = Add<Text>("Label", canvas->transform(), Vector2(0.0f), Vector2(120.0f, 200.0f));
  text->set_fontSize(20);
  text->set_text("<color=#FF0000>red</color> <b>bold</b> <nope>");
  ImageData shot = ui::Screenshot();
  int red = 0;
  for (std::size_t i = 0; i < shot.rgba.size(); i += 4)
    if (shot.rgba[i] > 100 && shot.rgba[i + 1] < 40) ++red;
  EXPECT_GT(red, 10);
  // The unknown tag stays as text: 3 + 4 + 6 glyphs (spaces draw nothing).
  EXPECT_EQ(text->lastLayout().glyphQuads, 13);
  float plain = text->preferredWidth();
  text->set_fontStyle(FontStyle::Bold);
  EXPECT_GT(text->preferredWidth(), plain);
  // Wrapping at the rectangle's width makes more lines; overflow keeps one.
  text->set_text("一二三四五六七八九十一二三四五六七八九十");
  // Rebuild lays the text out at once, so lastLayout can be read without drawing a frame. Twenty
  // characters at size 20 need about 400 units and the rectangle is 120 wide.
  text->Rebuild();
  EXPECT_GT(text->lastLayout().lines, 1);
  text->set_horizontalOverflow(HorizontalWrapMode::Overflow);
  text->Rebuild();
  EXPECT_EQ(text->lastLayout().lines, 1);
  // Truncation drops the lines that don't fit the height.
  text->set_horizontalOverflow(HorizontalWrapMode::Wrap);
  text->rectTransform()->set_sizeDelta(Vector2(60.0f, 30.0f));
  text->Rebuild();
  EXPECT_LT(text->lastLayout().visibleLines, text->lastLayout().lines);
}

TEST_F(DrawingTest, BadInputIsLoggedAndDrawsNothing) {
  Image* broken = Add<Image>("Broken", canvas->transform(), Vector2(0.0f, 50.0f), Vector2(60.0f, 60.0f));
  broken->set_sprite(FramedSprite(Vector4(10.0f, 0.0f, 10.0f, 0.0f)));  // 20 of border on a 16 wide sprite
  broken->set_type(Image::Type::Sliced);
  Image* negative = Add<Image>("Negative", canvas->transform(), Vector2(0.0f, -50.0f), Vector2(-30.0f, 20.0f));
  RawImage* raw = Add<RawImage>("Raw", canvas->transform(), Vector2(0.0f), Vector2(10.0f, 10.0f));
  raw->set_texture(nullptr);
  ImageData shot = ui::Screenshot();
  // A second frame with the same bad images: an error logged on each draw would raise the count of
  // two below.
  ImageData again = ui::Screenshot();
  EXPECT_TRUE(Logged(LogLevel::Error, "Image 'Broken': the border"));
  EXPECT_TRUE(Logged(LogLevel::Error, "is larger than the sprite"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Image 'Negative': negative size -30"));
  EXPECT_EQ(Count(LogLevel::Error), 2) << CapturedText();  // once each, not every frame
  // Only the 10 x 10 white raw image shows.
  EXPECT_EQ(ui::CountPixelsDifferentFrom(again, Vector4(0.0f, 0.0f, 0.0f, 1.0f)), 100);
  (void)negative;
  (void)shot;
}

TEST_F(DrawingTest, MissingFontIsLoggedAndTextDrawsNothing) {
  Font::set_defaultFontPath("/nonexistent/font.ttf");
  Text* text = Add<Text>("Label", canvas->transform(), Vector2(0.0f), Vector2(120.0f, 60.0f));
  text->set_text("hello");
  ImageData shot = ui::Screenshot();
  ui::Screenshot();
  EXPECT_TRUE(Logged(LogLevel::Error, "Font '/nonexistent/font.ttf': can't be read as a font"));
  EXPECT_TRUE(Logged(LogLevel::Error, "no default font"));
  EXPECT_EQ(Count(LogLevel::Error), 2) << CapturedText();
  EXPECT_EQ(ui::CountPixelsDifferentFrom(shot, Vector4(0.0f, 0.0f, 0.0f, 1.0f)), 0);
  EXPECT_EQ(text->preferredWidth(), 0.0f);
  // The path is set on the class and not on this text. The checks above are EXPECTs, which go on
  // after a failure, so this line is reached either way.
  Font::set_defaultFontPath("");
}

TEST_F(DrawingTest, TweenShortcutsMoveFadeAndFill) {
  Image* img = Add<Image>("Img", canvas->transform(), Vector2(0.0f), Vector2(20.0f, 20.0f));
  img->set_type(Image::Type::Filled);
  auto* group = img->gameObject()->AddComponent<CanvasGroup>();
  Tweens::DOAnchorPos(img->rectTransform(), Vector2(30.0f, -10.0f), 0.5f);
  Tweens::DOSizeDelta(img->rectTransform(), Vector2(40.0f, 40.0f), 0.5f);
  Tweens::DOFade(img, 0.25f, 0.5f);
  Tweens::DOFade(group, 0.0f, 0.5f);
  Tweens::DOFillAmount(img, 0.5f, 0.5f);
  // The fade on the same image ends at 0.5 s, so the delay of 0.6 s keeps the two tweens from
  // writing the colour together. This one ends at 0.6 + 0.5 = 1.1 s, before the 0.25 + 1.5 = 1.75
  // s stepped in all.
  Tweens::DOColor(img, Color(1.0f, 0.0f, 0.0f, 0.25f), 0.5f).SetDelay(0.6f);
  StepSeconds(0.25);
  EXPECT_GT(img->rectTransform()->anchoredPosition().x, 1.0f);
  EXPECT_LT(img->rectTransform()->anchoredPosition().x, 30.0f);
  StepSeconds(1.5);
  EXPECT_EQ(img->rectTransform()->anchoredPosition(), Vector2(30.0f, -10.0f));
  EXPECT_EQ(img->rectTransform()->sizeDelta(), Vector2(40.0f, 40.0f));
  EXPECT_EQ(img->color(), Color(1.0f, 0.0f, 0.0f, 0.25f));
  EXPECT_EQ(group->alpha(), 0.0f);
  EXPECT_EQ(img->fillAmount(), 0.5f);
  // The cast picks the Graphic overload, since DOFade also takes a CanvasGroup. A null target
  // gives back a tween that isn't active and logs an error.
  EXPECT_TRUE(Tweens::DOFade(static_cast<Graphic*>(nullptr), 1.0f, 1.0f).IsActive() == false);
  EXPECT_TRUE(Logged(LogLevel::Error, "Tweens.DOFade: the target is null"));
}

}  // namespace

// UI drawing is spread over the render threads in bands of rows: the
// picture is the same whatever their number, across band edges, through
// masks, blending, gradients, rotation and text.
TEST_F(DrawingTest, TheUIPictureDoesNotDependOnTheNumberOfThreads) {
  Image* panel = Add<Image>("Panel", canvas->transform(), Vector2(0.0f, 10.0f), Vector2(110.0f, 150.0f));
  panel->set_sprite(FramedSprite());
  panel->set_type(Image::Type::Sliced);
  panel->gameObject()->AddComponent<Mask>();
  // Each tile lies 9 right of and 11 above the last and is 40 x 33, so neighbours overlap and the
  // order of blending shows. The last, at (54, 61), reaches past the panel's edge at x 55 and is
  // cut by the mask.
  for (int i = 0; i < 12; ++i) {
    Image* tile = Add<Image>("Tile", panel->transform(), Vector2(-45.0f + 9.0f * i, -60.0f + 11.0f * i),
                             Vector2(40.0f, 33.0f));
    tile->set_color(Color(0.1f * i, 0.9f - 0.05f * i, 0.5f, 0.35f + 0.05f * i));
    tile->transform()->set_localEulerAngles(Vector3(0.0f, 0.0f, 7.0f * i));
  }
  Image* ring = Add<Image>("Ring", canvas->transform(), Vector2(-20.0f, -70.0f), Vector2(60.0f, 60.0f));
  ring->set_type(Image::Type::Filled);
  ring->set_fillMethod(Image::FillMethod::Radial360);
  ring->set_fillAmount(0.6f);
  if (Font::GetDefault()) {
    Text* text = Add<Text>("Label", canvas->transform(), Vector2(0.0f, 60.0f), Vector2(110.0f, 60.0f));
    text->set_fontSize(20);
    text->set_text("Bands 你好");
  }
  std::vector<ImageData> shots;
  for (int threads : {1, 3, 8}) {
    RenderThreads::set_threadCount(threads);
    shots.push_back(ui::Screenshot());
  }
  // Compared byte for byte with no tolerance; the picture from one thread is the reference.
  EXPECT_TRUE(shots[1].rgba == shots[0].rgba) << "3 threads";
  EXPECT_TRUE(shots[2].rgba == shots[0].rgba) << "8 threads";
  // Blank pictures would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(ui::CountPixelsDifferentFrom(shots[0], Vector4(0.0f, 0.0f, 0.0f, 1.0f)), 5000);
}
