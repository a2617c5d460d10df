// DragPaint: turns the free brush's screen drag into paint. After the finger
// has been held a while a loading ring fills; once it is full the screen-hit
// painter paints at the brush's screen point (moved by the paint offset)
// with the colour, blend mode and radius the brush catalogue sets. While
// painting the model's mask blinks and a lagging tip trails the brush.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/color.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/paint/sphere_painter.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "sculpt/delayed_transform.h"
#include "sculpt/drag_on_screen.h"
#include "sculpt/screen_hit_painter.h"
#include "support/motion/billboard.h"

// The public members fall into two groups: those listed in ENGINE_FIELDS, and the ones from
// dragOnScreen to subtractive, which are left out of that list. Whether the brush paints has no
// flag of its own here; it is read from the painter through PainterOn. OnPainting and
// OnPaintingReal belong to one brush, while the static events are shared by all brushes.
class DragPaint : public engine::Behaviour {
  ENGINE_COMPONENT(DragPaint)
  ENGINE_FIELDS(DragPaint, FIELD(paint), FIELD(paintOffset), FIELD(subtractivePaintOffset), FIELD(hit),
                FIELD(subtractiveBrushDraggingRotation), FIELD(subtractiveVisuals), FIELD(nonSubtractiveVisuals),
                FIELD(maskRenderers), FIELD(showMaskWhenPainting), FIELD(loadingGroup),
                FIELD(loadingGroupSubtractiveLocalPosition), FIELD(loading), FIELD(loading2),
                FIELD(notMovingStartLoading), FIELD(loadingBlender), FIELD(loadingTime), FIELD(loadingFadeOutLerp),
                FIELD(brushMovedVelocity), FIELD(brushMovedAccumulatorSize), FIELD(needsToHitPaintableForLoading),
                FIELD(delayedTransform), FIELD(toColorize), FIELD(glitter), FIELD(glitterRoot),
                FIELD(glitterEmitter), FIELD(playGlitterDelay), FIELD(brushMatColorName), FIELD(colorizeGlitterEmitter),
                FIELD(showMaskMatColorName), FIELD(showMaskDuration), FIELD(showMaskColor), FIELD(hideMaskColor),
                FIELD(bouncePunch), FIELD(bouncePunchDuration), FIELD(bouncePunchElasticity),
                FIELD(bouncePunchVibrato), FIELD(blinkMaskSpeed), FIELD(blinkMaskMinT), FIELD(blinkMaskMaxT),
                FIELD(blinkMaskColorLerp), FIELD(notPaintingBlinkMaskSpeed), FIELD(notPaintingBlinkMaskMinT),
                FIELD(notPaintingBlinkMaskMaxT), FIELD(sendPaintingCallbackWhenNotMoving))
  ENGINE_INVOKABLES(DragPaint, ENGINE_INVOKABLE(DragPaint, PlayGlitterInvoke))

 public:
  engine::Ref<engine::SpherePainter> paint;
  engine::Vector3 paintOffset{0.0f};
  engine::Vector3 subtractivePaintOffset{0.0f};
  engine::Ref<ScreenHitPainter> hit;
  engine::Vector3 subtractiveBrushDraggingRotation{-30.0f, 0.0f, 0.0f};
  engine::Ref<engine::GameObject> subtractiveVisuals;
  engine::Ref<engine::GameObject> nonSubtractiveVisuals;
  std::vector<engine::Ref<engine::Renderer>> maskRenderers;
  bool showMaskWhenPainting = true;
  engine::Ref<engine::GameObject> loadingGroup;
  engine::Vector3 loadingGroupSubtractiveLocalPosition{0.0f};
  engine::Ref<engine::Image> loading;
  engine::Ref<engine::Image> loading2;
  float notMovingStartLoading = 0.5f;
  engine::Ref<engine::CanvasGroup> loadingBlender;
  float loadingTime = 1.0f;
  float loadingFadeOutLerp = 0.1f;
  float brushMovedVelocity = 0.025f;
  int brushMovedAccumulatorSize = 8;
  bool needsToHitPaintableForLoading = false;
  engine::Ref<DelayedTransform> delayedTransform;
  std::vector<engine::Ref<engine::Renderer>> toColorize;
  engine::Ref<engine::GameObject> glitter;
  engine::Ref<engine::Transform> glitterRoot;
  engine::Ref<engine::ParticleSystem> glitterEmitter;
  float playGlitterDelay = 0.2f;
  // The property is named by text, which the compiler cannot check against the material. A renamed
  // shader property needs this string changed with it, and the same holds for
  // showMaskMatColorName.
  std::string brushMatColorName = "_Color";
  bool colorizeGlitterEmitter = false;
  std::string showMaskMatColorName = "_ShowMask";
  float showMaskDuration = 0.5f;
  // This and hideMaskColor differ in alpha as well as in brightness: opaque grey against fully
  // transparent white. Halfway between the defaults is (0.85, 0.85, 0.85, 0.5).
  engine::Color showMaskColor{0.7f, 0.7f, 0.7f, 1.0f};
  engine::Color hideMaskColor{1.0f, 1.0f, 1.0f, 0.0f};
  engine::Vector3 bouncePunch{0.2f, 0.2f, 0.2f};
  float bouncePunchDuration = 0.2f;
  float bouncePunchElasticity = 0.5f;
  int bouncePunchVibrato = 5;
  float blinkMaskSpeed = 1.0f;
  // Keep the minimum at or below the maximum. With the defaults this range is 0.4 wide, from 0.2
  // to 0.6, while the notPainting range is 0.1 wide, from 0.1 to 0.2, and has half the speed.
  float blinkMaskMinT = 0.2f;
  float blinkMaskMaxT = 0.6f;
  float blinkMaskColorLerp = 0.35f;
  float notPaintingBlinkMaskSpeed = 0.5f;
  float notPaintingBlinkMaskMinT = 0.1f;
  float notPaintingBlinkMaskMaxT = 0.2f;
  bool sendPaintingCallbackWhenNotMoving = true;

  engine::Ref<DragOnScreen> dragOnScreen;
  engine::Ref<Nivo::Entities::Billboard> billboard;
  // The default values from here on start as zero or identity and mean nothing as a resting state
  // until the real ones have been recorded in them.
  engine::Vector3 defaultPosition{0.0f};
  float defaultBrushRadius = 0.0f;
  engine::Vector3 defaultDraggingRotation{0.0f};
  engine::Vector3 defaultLoadingGroupLocalPosition{0.0f};
  // The scalar part comes first, so 1, 0, 0, 0 is the identity, not a turn about x.
  engine::Quaternion defaultGlitterEmitterLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float lastTimeBrushMoved = 0.0f;
  bool subtractive = false;

  engine::Event<bool> OnPainting;
  // DragPaintEnable on the same object hands this value straight to SetActive, so a true has to be
  // followed by a false or the object it shows stays visible.
  engine::Event<bool> OnPaintingReal;
  // (subtractive, painting)
  static engine::Event<bool, bool> OnGlobalPaintingReal;
  // Shared by all brushes and raised without an argument, so a listener cannot tell from it which
  // brush started.
  static engine::Event<> OnStartPaint;

  // The parameter has the same name as the member subtractive. In a body that keeps the name, the
  // plain word means the parameter and the member needs this->.
  void SetColor(const engine::Color& color, bool subtractive, bool showGlitter);
  void SetBrushRadiusScale(float scale);
  void ResetDefaultPosition(bool blend);
  void ForceValidateDrag();
  void ShowMask();
  void Clear();
  void Bounce();
  void SetupGlitterRoot();
  // Listed in ENGINE_INVOKABLES, the way HitPaintBrush lists the method it starts by name after a
  // delay. A new name has to be changed there too, and the method must go on taking no arguments.
  void PlayGlitterInvoke();
  // Static, so it can be asked without a brush. The point comes back through the reference; read
  // it only after a true result, as the signature promises nothing about it otherwise.
  static bool HitsPaintable(const engine::Vector2& screenPosition, engine::Vector3& hitPosition);

  void OnStartDrag();
  void OnDrag(engine::Vector2 screenPosition);
  void OnEndDrag(engine::Vector2 screenPosition);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  // An unset painter counts as off. Asking the component itself avoids a second flag that could
  // drift from it; true means the painter is enabled, not that a mark has landed.
  bool PainterOn() const { return hit && hit->enabled(); }
  void SetPainter(bool on);
  void SetRing(float fill);
  void RaisePaintingReal(bool painting);
  void UpdateGlitter(bool over, const engine::Vector3& where);
  // A particle system's start colour takes `color` and keeps its own alpha.
  static void TintStartColor(engine::ParticleSystem* system, const engine::Color& color);
  // The material of the paint target's first slot on a mask renderer (null
  // when the renderer has no paint target).
  static engine::Material* MaskMaterial(engine::Renderer* renderer);
};
