/*
 * Keeps a still picture over scene swaps, driven by the busy count that SceneLoader::OnBusy sends.
 * A count of 1 with no capture held takes a picture, and a count of 0 fades it out or drops it at
 * once. loadingCapture doubles as the state, being set from the capture until the fade has ended.
 * The fade's end, disabling and destruction all go through HideCapture, which frees the texture.
 */
#include "game/loading_screenshot.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"
#include "game/scene_loader.h"

// The capture, firstLoadingDone and fading_ keep their defaults in the copy. A shared capture
// would be destroyed by whichever component hid it first.
LoadingScreenshot::LoadingScreenshot(const LoadingScreenshot& other)
    : Behaviour(other),
      loadingCanvas(other.loadingCanvas),
      loadingImage(other.loadingImage),
      ignoreFirstLoading(other.ignoreFirstLoading),
      temporaryCameraClearColor(other.temporaryCameraClearColor),
      blendDuration(other.blendDuration),
      defaultLoadingImageColor(other.defaultLoadingImageColor) {}

// The colour is read here because ShowCapture and FadeCR later overwrite the image's own. The
// subscription lasts until OnDestroy, so notices can also reach a disabled component.
void LoadingScreenshot::Awake() {
  if (loadingImage) defaultLoadingImageColor = loadingImage->color();
  SceneLoader::OnBusy.Add(this, &LoadingScreenshot::OnBusy);
}

void LoadingScreenshot::OnDisable() { HideCapture(); }

void LoadingScreenshot::OnDestroy() {
  SceneLoader::OnBusy.Remove(this, &LoadingScreenshot::OnBusy);
  HideCapture();
}

void LoadingScreenshot::OnBusy(int count) {
  // Counts are swallowed up to and including the first 0: after 1, 2, 1, 0 nothing has been shown,
  // and the next 1 takes a picture.
  if (ignoreFirstLoading && !firstLoadingDone) {
    if (count == 0) firstLoadingDone = true;
    return;
  }
  // The count passes 1 on the way down as well. In 1, 2, 1, 0 the capture already held stops the
  // second 1 from taking another picture.
  if (count == 1 && !loadingCapture) {
    StopAllCoroutines();
    fading_ = false;
    if (loadingCanvas) loadingCanvas->set_enabled(false);
    ShowCapture();
    return;
  }
  if (count == 0) {
    if (!loadingCapture) return;
    // FadeCR divides by blendDuration and needs an active component to run on, so both cases are
    // settled here.
    if (blendDuration <= 0.0f || !isActiveAndEnabled()) {
      HideCapture();
      return;
    }
    if (!fading_) StartCoroutine(FadeCR());
  }
}

void LoadingScreenshot::ShowCapture() {
  loadingCapture = CaptureScreen();
  if (loadingImage) {
    loadingImage->set_texture(loadingCapture.get());
    // A finished fade leaves the image at alpha 0, so without this reset the next picture would be
    // invisible.
    loadingImage->set_color(defaultLoadingImageColor);
  }
  if (loadingCanvas && loadingCapture) loadingCanvas->set_enabled(true);
}

void LoadingScreenshot::HideCapture() {
  StopAllCoroutines();
  fading_ = false;
  if (loadingCanvas) loadingCanvas->set_enabled(false);
  // The image lets go of the texture before it is destroyed, and only if it still shows this
  // capture.
  if (loadingImage && loadingImage->texture() == loadingCapture.get()) loadingImage->set_texture(nullptr);
  if (loadingCapture) engine::Object::Destroy(loadingCapture.get());
  loadingCapture.reset();
}

engine::Routine LoadingScreenshot::FadeCR() {
  fading_ = true;
  const double start = engine::Time::realtimeSinceStartupAsDouble();
  while (true) {
    // Subtracted as doubles before narrowing, so short steps stay exact after a long run. With a
    // blendDuration of 0.2, an elapsed 0.05 gives alpha 0.75.
    const float elapsed = static_cast<float>(engine::Time::realtimeSinceStartupAsDouble() - start);
    if (loadingImage) {
      engine::Color c = defaultLoadingImageColor;
      c.a = 1.0f - engine::Mathf::Clamp01(elapsed / blendDuration);
      loadingImage->set_color(c);
    }
    if (elapsed > blendDuration) break;
    co_await engine::NextFrame{};
  }
  fading_ = false;
  HideCapture();
}

engine::Texture2D* LoadingScreenshot::CaptureScreen() const {
  engine::World& world = engine::World::Get();
  engine::Camera* cam = engine::Camera::main();
  if (!cam) {
    auto* texture = world.CreateAsset<engine::Texture2D>(8, 8, engine::TextureFormat::RGB24, false);
    texture->set_name("LoadingCapture");
    // One colour for each of the 8 x 8 pixels.
    std::vector<engine::Color> fill(64, temporaryCameraClearColor);
    texture->SetPixels(fill);
    texture->Apply();
    return texture;
  }
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  engine::RenderTexture* target = engine::RenderTexture::GetTemporary(width, height, 32);
  // Both targets are put back before the temporary one is released, or the camera would go on
  // drawing into it.
  engine::RenderTexture* previousTarget = cam->targetTexture();
  engine::RenderTexture* previousActive = engine::RenderTexture::active();
  cam->set_targetTexture(target);
  cam->Render();
  // ReadPixels copies from the active render target, so this has to come first.
  engine::RenderTexture::set_active(target);
  auto* texture = world.CreateAsset<engine::Texture2D>(width, height, engine::TextureFormat::RGB24, false);
  texture->set_name("LoadingCapture");
  texture->ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  texture->Apply();
  cam->set_targetTexture(previousTarget);
  engine::RenderTexture::set_active(previousActive);
  engine::RenderTexture::ReleaseTemporary(target);
  return texture;
}
