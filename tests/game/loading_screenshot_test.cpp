// LoadingScreenshot: one capture per busy period, shown on the loading
// canvas and faded out over real time when the loader is idle again.
#include "game/loading_screenshot.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/scene_loader.h"
#include "testing/test_world.h"

namespace {

// Drives LoadingScreenshot through a real SceneLoader: AddBusy raises and lowers the busy count,
// and the screenshot reacts as the count leaves 0 and returns to it. SetUp wires a hidden canvas
// and its image to the component but leaves its object inactive. A test first adjusts the fields,
// then calls Start, and only then makes the loader busy. StepSeconds moves time on so that the
// fade can be watched.
class LoadingScreenshotTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::Screen::SetResolution(40, 80);
    loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
    engine::GameObject* canvasObject = engine::GameObject::Create("LoadingCanvas");
    canvas = canvasObject->AddComponent<engine::Canvas>();
    // Starts hidden, so an enabled canvas later means that a capture was shown.
    canvas->set_enabled(false);
    engine::GameObject* imageObject = engine::GameObject::Create("Image");
    imageObject->transform()->SetParent(canvasObject->transform());
    image = imageObject->AddComponent<engine::RawImage>();
    // An unusual colour, so that the check in the first test proves the default was read from the
    // image.
    image->set_color(engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    engine::GameObject* go = engine::GameObject::Create("Shot");
    // The object must be inactive before the component is added, so that activation waits until
    // its fields are filled in.
    go->SetActive(false);
    shot = go->AddComponent<LoadingScreenshot>();
    shot->loadingCanvas = canvas;
    shot->loadingImage = image;
    shot->temporaryCameraClearColor = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
  }
  void Start() { shot->gameObject()->SetActive(true); }

  SceneLoader* loader = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::RawImage* image = nullptr;
  LoadingScreenshot* shot = nullptr;
};

TEST_F(LoadingScreenshotTest, OneCaptureAndOneFadePerBusyPeriod) {
  Start();
  EXPECT_EQ(shot->defaultLoadingImageColor, engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
  loader->AddBusy(1);
  engine::Texture2D* capture = shot->loadingCapture.get();
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(image->texture(), capture);
  EXPECT_TRUE(canvas->enabled());
  // The count goes from 1 to 2 and back to 1. It never reaches 0, so this is still the same busy
  // period.
  loader->AddBusy(1);
  loader->AddBusy(-1);
  EXPECT_EQ(shot->loadingCapture.get(), capture) << "no second capture inside one period";
  EXPECT_FALSE(shot->isFading());

  loader->AddBusy(-1);
  EXPECT_TRUE(shot->isFading());
  // The fade takes about 0.2 seconds by default, so after 0.1 the alpha is near 0.5. Red stays at
  // 0.2 because only the alpha fades. The next 0.2 seconds carry it past the end.
  StepSeconds(0.1);
  EXPECT_NEAR(image->color().a, 0.5f, 0.1f);
  EXPECT_FLOAT_EQ(image->color().r, 0.2f);
  StepSeconds(0.2);
  EXPECT_FALSE(shot->isFading());
  EXPECT_FALSE(shot->loadingCapture);
  EXPECT_FALSE(canvas->enabled());
  Step();
  EXPECT_TRUE(capture == nullptr || engine::Ref<engine::Texture2D>(shot->loadingCapture) == nullptr);
}

TEST_F(LoadingScreenshotTest, PeriodStartingDuringTheFadeTakesNoCapture) {
  Start();
  loader->AddBusy(1);
  engine::Ref<engine::Texture2D> capture(shot->loadingCapture);
  loader->AddBusy(-1);
  StepSeconds(0.05);
  // Busy again after 0.05 seconds, in the middle of the fade: the old capture is kept. A further
  // 0.25 seconds end the fade although the loader is still busy.
  loader->AddBusy(1);
  EXPECT_EQ(shot->loadingCapture.get(), capture.get());
  EXPECT_TRUE(shot->isFading()) << "the fade goes on";
  StepSeconds(0.25);
  EXPECT_FALSE(shot->loadingCapture) << "and ends as before";
  EXPECT_FALSE(canvas->enabled());
  // The second period has no capture, so there is nothing to fade when it ends.
  loader->AddBusy(-1);
  EXPECT_FALSE(shot->isFading());
}

TEST_F(LoadingScreenshotTest, IgnoreFirstLoadingSkipsTheStartUp) {
  shot->ignoreFirstLoading = true;
  Start();
  loader->AddBusy(1);
  EXPECT_FALSE(shot->loadingCapture);
  loader->AddBusy(-1);
  // The first period counts as done when the loader falls idle, and the next one is captured as
  // usual.
  EXPECT_TRUE(shot->firstLoadingDone);
  loader->AddBusy(1);
  EXPECT_TRUE(shot->loadingCapture);
}

TEST_F(LoadingScreenshotTest, NoBlendHidesAtOnceAndDisablingHides) {
  // With no fade time, the capture is dropped and the canvas hidden within the AddBusy call
  // itself, with no step in between.
  shot->blendDuration = 0.0f;
  Start();
  loader->AddBusy(1);
  loader->AddBusy(-1);
  EXPECT_FALSE(shot->loadingCapture);
  EXPECT_FALSE(canvas->enabled());

  shot->blendDuration = 0.2f;
  loader->AddBusy(1);
  ASSERT_TRUE(shot->loadingCapture);
  // Disabled while the loader is still busy, so the component has to clean up without waiting for
  // the idle change.
  shot->set_enabled(false);
  EXPECT_FALSE(shot->loadingCapture);
  EXPECT_FALSE(canvas->enabled());
}

TEST_F(LoadingScreenshotTest, CaptureWithoutAMainCameraIsASmallFill) {
  Start();
  engine::Texture2D* capture = shot->CaptureScreen();
  ASSERT_NE(capture, nullptr);
  // Without a camera the size does not follow the 40 by 80 screen. The texture is filled with
  // temporaryCameraClearColor, the red from SetUp.
  EXPECT_EQ(capture->width(), 8);
  EXPECT_EQ(capture->height(), 8);
  EXPECT_EQ(capture->GetPixel(3, 5), engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(LoadingScreenshotTest, CaptureSeesTheMainCameraAndRestoresItsTarget) {
  Start();
  engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
  camObject->set_tag("MainCamera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->set_clearFlags(engine::CameraClearFlags::SolidColor);
  cam->set_backgroundColor(engine::Color(0.0f, 0.0f, 1.0f, 1.0f));
  engine::Texture2D* capture = shot->CaptureScreen();
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(capture->width(), 40);
  EXPECT_EQ(capture->height(), 80);
  EXPECT_EQ(capture->format(), engine::TextureFormat::RGB24);
  EXPECT_NEAR(capture->GetPixel(20, 40).b, 1.0f, 0.01f);
  // Capturing points the camera at a texture for a moment. If the earlier target were not put
  // back, the camera would go on drawing there and not to the screen.
  EXPECT_EQ(cam->targetTexture(), nullptr);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
}

}  // namespace
