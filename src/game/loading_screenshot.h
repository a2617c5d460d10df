// LoadingScreenshot: the freeze-frame of the loading canvas. When the scene
// loader becomes busy it captures the screen and shows the picture, hiding
// the frames in which scenes are swapped; when the loader is idle again the
// picture fades out over real time.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/data/fields.h"
#include "engine/data/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"

class LoadingScreenshot : public engine::Behaviour {
  ENGINE_COMPONENT(LoadingScreenshot)
  ENGINE_FIELDS(LoadingScreenshot, FIELD(loadingCanvas), FIELD(loadingImage), FIELD(ignoreFirstLoading),
                FIELD(temporaryCameraClearColor), FIELD(blendDuration))

 public:
  // Switched on while a capture is shown.
  engine::Ref<engine::Canvas> loadingCanvas;
  // Shows the capture.
  engine::Ref<engine::RawImage> loadingImage;
  // The first busy period (start-up) shows nothing.
  bool ignoreFirstLoading = false;
  // Fill colour of the capture when there is no main camera.
  engine::Color temporaryCameraClearColor = engine::Color::black();
  // Fade-out time in seconds of real time; 0 or less hides at once.
  float blendDuration = 0.2f;

  // --- run-time state ---
  engine::Ref<engine::Texture2D> loadingCapture;
  bool firstLoadingDone = false;
  // The image's colour when the component was created.
  engine::Color defaultLoadingImageColor = engine::Color::white();

  LoadingScreenshot() = default;
  LoadingScreenshot(const LoadingScreenshot& other);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The scene loader's busy notice.
  void OnBusy(int count);

  // The screen as the main camera sees it (screen-size RGB), or without a
  // main camera an 8 x 8 texture of temporaryCameraClearColor.
  engine::Texture2D* CaptureScreen() const;

  bool isFading() const { return fading_; }

 private:
  void ShowCapture();
  void HideCapture();
  engine::Routine FadeCR();

  bool fading_ = false;
};
