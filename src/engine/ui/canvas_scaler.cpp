/*
 * Works out a scale factor from the screen's size or dpi and stores it in the canvas on the same
 * object. Handle gathers the inputs, ComputeScaleFactor picks the formula by mode, and the canvas
 * uses the result when it sizes its rectangle. OnEnable asks for a full canvas update.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize, float dpi) const {
  auto bad = [this](const std::string& why) {
    if (!reported_)
      Debug::LogError("CanvasScaler '" + (gameObject() ? gameObject()->name() : std::string()) + "': " + why +
                      "; the scale factor is 1");
    reported_ = true;
    return 1.0f;
  };
  switch (uiScaleMode_) {
    case ScaleMode::ConstantPixelSize:
      if (!(scaleFactor_ > 0.0f) || !std::isfinite(scaleFactor_)) return bad("the scale factor must be positive");
      return scaleFactor_;
    case ScaleMode::ConstantPhysicalSize: {
      // An unknown dpi, given as 0 or less, uses the fallback. 192 over a default of 96 gives 2.
      float d = dpi > 0.0f ? dpi : fallbackScreenDPI_;
      if (!(d > 0.0f) || !(defaultSpriteDPI_ > 0.0f)) return bad("the dpi must be positive");
      return d / defaultSpriteDPI_;
    }
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  if (!(referenceResolution_.x > 0.0f) || !(referenceResolution_.y > 0.0f) || !std::isfinite(referenceResolution_.x) ||
      !std::isfinite(referenceResolution_.y))
    return bad("the reference resolution must be positive");
  if (!(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) return bad("the screen has no size");
  float scale = 1.0f;
  switch (screenMatchMode_) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      float m = std::clamp(std::isfinite(matchWidthOrHeight_) ? matchWidthOrHeight_ : 0.0f, 0.0f, 1.0f);
      // Blending logarithms makes opposite ratios cancel: 2 and 0.5 at m = 0.5 give 1, where a
      // plain average would give 1.25.
      float logW = std::log2(screenSize.x / referenceResolution_.x);
      float logH = std::log2(screenSize.y / referenceResolution_.y);
      scale = std::exp2(logW + (logH - logW) * m);
      break;
    }
    case ScreenMatchMode::Expand:
      // The smaller ratio keeps the canvas at least as large as the reference: a 2250 x 2436
      // screen against 1125 x 2436 gives 1.
      scale = std::min(screenSize.x / referenceResolution_.x, screenSize.y / referenceResolution_.y);
      break;
    case ScreenMatchMode::Shrink:
      // The larger ratio keeps it within the reference: the same screen gives 2, a canvas of 1125
      // x 1218.
      scale = std::max(screenSize.x / referenceResolution_.x, screenSize.y / referenceResolution_.y);
      break;
  }
  return scale;
}

void CanvasScaler::Handle() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas() || canvas->renderMode() == RenderMode::WorldSpace) return;
  Vector2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // Uses the same rectangle from which the canvas takes its own size.
  if (Camera* cam = canvas->renderMode() == RenderMode::ScreenSpaceCamera ? canvas->worldCamera() : nullptr) {
    Rect pr = cam->pixelRect();
    size = Vector2(pr.width, pr.height);
  }
  canvas->set_scaleFactor(ComputeScaleFactor(size, Screen::dpi()));
  canvas->set_referencePixelsPerUnit(referencePixelsPerUnit_);
}

void CanvasScaler::OnEnable() { Canvas::ForceUpdateCanvases(); }

}  // namespace engine
