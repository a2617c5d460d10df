// CanvasScaler: sets a root screen-space canvas's scale factor from the
// screen: constant pixels, or scaled against a reference resolution (the
// game's phone, 1125 x 2436 by default) matching the width, the height or a
// blend of both (in log space), expanding or shrinking.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

namespace engine {

class CanvasScaler : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  ENGINE_NESTED_ENUM(ScaleMode, ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize)
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  ENGINE_NESTED_ENUM(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)

  ENGINE_COMPONENT(CanvasScaler)
  ENGINE_FIELDS(CanvasScaler, FIELD_AS("uiScaleMode", uiScaleMode_), FIELD_AS("scaleFactor", scaleFactor_),
                FIELD_AS("referenceResolution", referenceResolution_), FIELD_AS("screenMatchMode", screenMatchMode_),
                FIELD_AS("matchWidthOrHeight", matchWidthOrHeight_),
                FIELD_AS("referencePixelsPerUnit", referencePixelsPerUnit_),
                FIELD_AS("physicalDpi", defaultSpriteDPI_), FIELD_AS("fallbackScreenDPI", fallbackScreenDPI_))

 public:
  static constexpr float kReferenceWidth = 1125.0f;
  static constexpr float kReferenceHeight = 2436.0f;

  CanvasScaler() = default;
  CanvasScaler(const CanvasScaler& other) = default;

  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void set_uiScaleMode(ScaleMode m) { uiScaleMode_ = m; }
  float scaleFactor() const { return scaleFactor_; }
  void set_scaleFactor(float f) { scaleFactor_ = f; }
  Vector2 referenceResolution() const { return referenceResolution_; }
  void set_referenceResolution(const Vector2& r) { referenceResolution_ = r; }
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void set_screenMatchMode(ScreenMatchMode m) { screenMatchMode_ = m; }
  // 0 matches the width, 1 the height.
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void set_matchWidthOrHeight(float m) { matchWidthOrHeight_ = m; }
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void set_referencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

  // The scale factor for a screen of this size (bad settings log once and give 1).
  float ComputeScaleFactor(Vector2 screenSize, float dpi) const;
  // Sets the canvas on this object's scale factor for the current screen.
  void Handle();

  void OnEnable() override;

 private:
  ScaleMode uiScaleMode_ = ScaleMode::ScaleWithScreenSize;
  float scaleFactor_ = 1.0f;
  Vector2 referenceResolution_{kReferenceWidth, kReferenceHeight};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0.0f;
  float referencePixelsPerUnit_ = 100.0f;
  float defaultSpriteDPI_ = 96.0f;
  float fallbackScreenDPI_ = 96.0f;
  mutable bool reported_ = false;
};

}  // namespace engine
