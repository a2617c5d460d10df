/*
 * Makes a brush paint only after it has been held for a while, with a ring that fills during the
 * wait. Awake connects the handlers to DragOnScreen's events: the start of a drag restarts the
 * wait, its movement aims the painter, and its end stops the painter and sends the brush home.
 * FixedUpdate compares the time with lastTimeBrushMoved, fills the ring, switches the painter and
 * reports the changes. LateUpdate blinks the mask colour according to the state left behind by
 * those steps. The painter `hit` is shared by all of this, so the order in which its flags are set
 * matters.
 */
#include "sculpt/drag_paint.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/particle_system_renderer.h"
#include "engine/anim/tween_render.h"
#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/paint/paint_target.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "sculpt/particle_collision_mesh_generator.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

engine::Event<bool, bool> DragPaint::OnGlobalPaintingReal;
engine::Event<> DragPaint::OnStartPaint;

namespace {

Vector2 Pointer() {
  const Vector3 p = engine::Input::mousePosition();
  return Vector2(p.x, p.y);
}

}  // namespace

// Stores the resting values that later calls return to or scale from, so that repeated changes do
// not build on each other.
void DragPaint::Awake() {
  dragOnScreen = GetComponent<DragOnScreen>();
  billboard = GetComponentInChildren<Nivo::Entities::Billboard>(true);
  defaultPosition = transform()->position();
  defaultBrushRadius = paint ? paint->radius() : 0.0f;
  if (dragOnScreen) {
    defaultDraggingRotation = dragOnScreen->brushDraggingRotation;
    // Removing first keeps a handler from being connected twice if this runs again; a doubled
    // OnEndDrag would report the end of painting twice.
    dragOnScreen->OnStartDrag.Remove(this, &DragPaint::OnStartDrag);
    dragOnScreen->OnStartDrag.Add(this, &DragPaint::OnStartDrag);
    dragOnScreen->OnDrag.Remove(this, &DragPaint::OnDrag);
    dragOnScreen->OnDrag.Add(this, &DragPaint::OnDrag);
    dragOnScreen->OnEndDrag.Remove(this, &DragPaint::OnEndDrag);
    dragOnScreen->OnEndDrag.Add(this, &DragPaint::OnEndDrag);
  }
  if (loadingGroup) defaultLoadingGroupLocalPosition = loadingGroup->transform()->localPosition();
  if (glitterEmitter) defaultGlitterEmitterLocalRotation = glitterEmitter->transform()->localRotation();
}

void DragPaint::OnEnable() {
  if (hit) {
    hit->ClearInputs();
    hit->set_enabled(false);
    hit->ResetConnections();
    hit->forceDrag = false;
  }
  SetupGlitterRoot();
  if (loadingGroup) loadingGroup->SetActive(false);
}

void DragPaint::OnDisable() {
  // A glitter start still waiting on its delay must not fire on a disabled brush.
  CancelInvoke();
  // The painter this brush drives stops with it.
  if (hit) {
    hit->set_enabled(false);
    hit->forceDrag = false;
    hit->ClearInputs();
    hit->ResetConnections();
  }
  // FixedUpdate no longer runs to report the state, so listeners are told here that painting has
  // stopped.
  RaisePaintingReal(false);
}

void DragPaint::RaisePaintingReal(bool painting) {
  OnPaintingReal.Raise(painting);
  OnGlobalPaintingReal.Raise(subtractive, painting);
}

void DragPaint::SetPainter(bool on) {
  if (hit) hit->set_enabled(on);
}

void DragPaint::SetRing(float fill) {
  if (loading) loading->set_fillAmount(fill);
  if (loading2) loading2->set_fillAmount(fill);
}

void DragPaint::SetColor(const Color& color, bool erasing, bool showGlitter) {
  subtractive = erasing;
  for (const auto& r : toColorize) {
    if (!r) continue;
    // Particles take their colour from the system's start colour, other renderers from a named
    // material colour.
    if (dynamic_cast<engine::ParticleSystemRenderer*>(r.get()))
      TintStartColor(r->gameObject()->GetComponent<engine::ParticleSystem>(), color);
    else
      r->material()->SetColor(brushMatColorName, color);
  }
  if (glitter) glitter->SetActive(showGlitter);
  if (colorizeGlitterEmitter) TintStartColor(glitterEmitter.get(), color);
  if (paint) {
    paint->set_color(color);
    paint->set_blendMode(erasing ? engine::PaintBlendMode::Subtractive : engine::PaintBlendMode::AlphaBlend,
                         engine::Vector4(1.0f));
  }
  if (subtractiveVisuals) subtractiveVisuals->SetActive(erasing);
  if (nonSubtractiveVisuals) nonSubtractiveVisuals->SetActive(!erasing);
  // The ring is drawn opaque even when the paint colour is translucent.
  if (loading) loading->set_color(Color(color.r, color.g, color.b, 1.0f));
  if (dragOnScreen)
    dragOnScreen->brushDraggingRotation = erasing ? subtractiveBrushDraggingRotation : defaultDraggingRotation;
  if (loadingGroup)
    loadingGroup->transform()->set_localPosition(erasing ? loadingGroupSubtractiveLocalPosition
                                                         : defaultLoadingGroupLocalPosition);
}

void DragPaint::SetBrushRadiusScale(float scale) {
  // Scaling starts from the stored radius, so calling this twice with 2 gives double the radius,
  // not four times.
  if (paint) paint->set_radius(defaultBrushRadius * scale);
}

void DragPaint::ResetDefaultPosition(bool blend) {
  // This object jumps back in either case; `blend` only decides whether the brush glides.
  transform()->set_position(defaultPosition);
  if (dragOnScreen) dragOnScreen->Reset(blend);
}

void DragPaint::ForceValidateDrag() {
  if (!dragOnScreen) return;
  // A drag already running is left alone, since forcing it again would restart the wait.
  if (engine::Input::GetMouseButton(0) && dragOnScreen->validDrag) return;
  dragOnScreen->ForceValidateDrag();
  if (!hit) return;
  hit->ResetConnections();
  // This has to follow the forced drag, whose start event reaches OnStartDrag here and clears the
  // flag.
  hit->forceDrag = true;
  engine::Camera* cam = dragOnScreen->cam ? dragOnScreen->cam.get() : engine::Camera::main();
  if (cam && dragOnScreen->brush) {
    const Vector3 s = cam->WorldToScreenPoint(dragOnScreen->brush->transform()->position());
    // Pointer plus offset must land on the brush. A brush at (500, 900) with the pointer at (480,
    // 700) needs (20, 200).
    hit->screenPositionOffset = Vector2(s.x, s.y) - Pointer();
  }
}

// Finds the material that the first paint texture belongs to. The slot number comes from the paint
// target and the list from the renderer, so the two may disagree and the range is checked. Callers
// skip the renderer on null.
engine::Material* DragPaint::MaskMaterial(engine::Renderer* renderer) {
  if (!renderer) return nullptr;
  engine::PaintTarget* target = engine::PaintTarget::FindOn(renderer->gameObject());
  if (!target || target->paintTextures.empty()) return nullptr;
  const std::vector<engine::Material*> materials = renderer->sharedMaterials();
  const int slot = target->paintTextures.front().materialIndex;
  if (slot < 0 || slot >= static_cast<int>(materials.size())) return nullptr;
  return materials[static_cast<std::size_t>(slot)];
}

void DragPaint::ShowMask() {
  for (const auto& r : maskRenderers) {
    engine::Material* m = MaskMaterial(r.get());
    if (!m) continue;
    engine::Tweens::Complete(r.get());
    const float quarter = showMaskDuration * 0.25f;
    // Four equal fades make two flashes and end on hideMaskColor; a duration of 2 gives fades of
    // half a second. Naming the renderer as target lets the Complete above find the sequence and
    // lets LateUpdate keep off the material meanwhile.
    engine::Tweens::Sequence()
        .Append(engine::Tweens::DOColor(m, showMaskColor, showMaskMatColorName, quarter))
        .Append(engine::Tweens::DOColor(m, hideMaskColor, showMaskMatColorName, quarter))
        .Append(engine::Tweens::DOColor(m, showMaskColor, showMaskMatColorName, quarter))
        .Append(engine::Tweens::DOColor(m, hideMaskColor, showMaskMatColorName, quarter))
        .SetTarget(r.get());
  }
}

void DragPaint::Clear() {
  engine::Tweens::Complete(transform());
  for (const auto& r : maskRenderers)
    if (r)
      if (engine::PaintTarget* target = engine::PaintTarget::FindOn(r->gameObject())) target->ClearTexture(0);
  ResetDefaultPosition(false);
  SetupGlitterRoot();
  // Deactivating comes last, after the pose and textures are reset, and the OnDisable it brings
  // shuts the painter down.
  gameObject()->SetActive(false);
}

void DragPaint::Bounce() {
  if (!dragOnScreen || !dragOnScreen->brush) return;
  engine::Transform* b = dragOnScreen->brush->transform();
  // A punch cut in midway would leave the next one starting from a distorted scale, so the old one
  // is finished first.
  engine::Tweens::Complete(b);
  engine::Tweens::DOPunchScale(b, bouncePunch, bouncePunchDuration, bouncePunchVibrato, bouncePunchElasticity);
}

void DragPaint::TintStartColor(engine::ParticleSystem* system, const Color& color) {
  if (!system) return;
  const Color current = system->main.startColor.color();
  // The system's own alpha is kept, so tinting does not change how transparent the particles look.
  system->main.startColor.set_color(Color(color.r, color.g, color.b, current.a));
}

void DragPaint::SetupGlitterRoot() {
  if (!glitterEmitter) return;
  if (auto* generator = glitterEmitter->gameObject()->GetComponent<ParticleCollisionMeshGenerator>())
    generator->generatedMeshParent = glitterRoot;
}

void DragPaint::PlayGlitterInvoke() {
  if (glitterEmitter) glitterEmitter->Play();
}

void DragPaint::UpdateGlitter(bool over, const Vector3& where) {
  if (!glitterEmitter) return;
  if (PainterOn() && glitter && glitter->activeSelf()) {
    engine::Transform* t = glitterEmitter->transform();
    const Vector3 toHit = where - t->position();
    // Looking along a zero vector has no defined direction, so a hit exactly at the emitter falls
    // back to the resting rotation.
    if (over && glm::dot(toHit, toHit) > 0.0f)
      t->set_rotation(engine::Quat::LookRotation(toHit));
    else
      t->set_localRotation(defaultGlitterEmitterLocalRotation);
    // Runs each fixed step, so without the IsInvoking test a new start would be queued at each
    // step of the delay.
    if (!glitterEmitter->isPlaying() && !IsInvoking("PlayGlitterInvoke")) Invoke("PlayGlitterInvoke", playGlitterDelay);
  } else if (glitterEmitter->isPlaying()) {
    CancelInvoke("PlayGlitterInvoke");
    glitterEmitter->Stop();
  }
}

bool DragPaint::HitsPaintable(const Vector2& screenPosition, Vector3& hitPosition) {
  hitPosition = Vector3(0.0f);
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(cam->ScreenPointToRay(Vector3(screenPosition, 0.0f)));
  // Nearest first, so a surface behind the model never decides.
  std::sort(hits.begin(), hits.end(),
            [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });
  // Colliders without a paint target are passed over, so an object in front of the model does not
  // block the brush.
  for (const engine::RaycastHit& h : hits) {
    if (!h.collider) continue;
    if (engine::PaintTarget::FindOn(h.collider->gameObject())) {
      hitPosition = h.point;
      return true;
    }
  }
  return false;
}

void DragPaint::OnStartDrag() {
  if (!isActiveAndEnabled()) return;
  if (loadingGroup) loadingGroup->SetActive(false);
  if (hit) {
    hit->ClearInputs();
    hit->set_enabled(false);
    hit->forceDrag = false;
  }
  if (dragOnScreen) dragOnScreen->rotateOnDrag = false;
  // The wait counts from this moment, and OnDrag does not touch it, so moving the brush does not
  // restart it.
  lastTimeBrushMoved = engine::Time::time();
}

void DragPaint::OnDrag(Vector2 screenPosition) {
  if (!isActiveAndEnabled() || !hit) return;
  const Vector3 o = subtractive ? subtractivePaintOffset : paintOffset;
  const float h = static_cast<float>(engine::Screen::height());
  // Aims the painter at the brush instead of the finger, less the paint offset. Both axes scale
  // with screen height, which keeps the offset's direction the same on any screen shape: an offset
  // of 0.1 in y on a screen 2000 high shifts the paint by 200 pixels.
  hit->screenPositionOffset = screenPosition - Pointer() - Vector2(o.x, o.y) * h;
}

void DragPaint::OnEndDrag(Vector2) {
  if (!isActiveAndEnabled()) return;
  if (loadingGroup) loadingGroup->SetActive(false);
  SetPainter(false);
  // Raised even if the ring never filled, so listeners must accept a stop without a start.
  OnPainting.Raise(false);
  ResetDefaultPosition(true);
  RaisePaintingReal(false);
}

void DragPaint::FixedUpdate() {
  const float now = engine::Time::time();
  const bool held = engine::Input::GetMouseButton(0);
  Vector3 where(0.0f);
  bool over = false;
  if (held) {
    // The test uses the painter's offset, so it asks whether the spot being painted is on the
    // model, not the spot under the finger.
    over = HitsPaintable(Pointer() + (hit ? hit->screenPositionOffset : Vector2(0.0f)), where);
  } else if (hit) {
    hit->forceDrag = false;
  }
  if (held && dragOnScreen && dragOnScreen->validDrag) {
    // Taken before the painter is switched, so that comparing it with the state afterwards shows
    // whether painting has just started or stopped.
    const bool was = PainterOn();
    if (loadingGroup) loadingGroup->SetActive(true);
    if (now - lastTimeBrushMoved < notMovingStartLoading) {
      SetRing(0.0f);
      if (loadingBlender) loadingBlender->set_alpha(0.0f);
      SetPainter(false);
      dragOnScreen->rotateOnDrag = false;
    } else {
      const bool full = loading && loading->fillAmount() >= 1.0f;
      // Off the model an unfilled ring starts over, because the wait is moved up to now. Once the
      // ring is full, leaving the model no longer resets it.
      if (!full && needsToHitPaintableForLoading && !over) lastTimeBrushMoved = now;
      // For a press at second 10 with a wait of 0.5 and a loadingTime of 1, t is 0.5 at 11 and
      // reaches 1 at 11.5. The tiny divisor makes a loadingTime of zero fill at once instead of
      // dividing by zero.
      const float t = (now - (lastTimeBrushMoved + notMovingStartLoading)) / (loadingTime > 0.0f ? loadingTime : 1e-6f);
      SetRing(std::clamp(t, 0.0f, 1.0f));
      // The ring stays fully visible a little past full, until t reaches 1.1, then loses a fixed
      // share of its remaining alpha at each step.
      if (loadingBlender)
        loadingBlender->set_alpha(t < 1.1f ? 1.0f : loadingBlender->alpha() + (0.0f - loadingBlender->alpha()) *
                                                                                std::clamp(loadingFadeOutLerp, 0.0f, 1.0f));
      // The ring's own fill is the condition when there is a ring; without one the elapsed time
      // decides.
      const bool ready = loading ? loading->fillAmount() >= 1.0f : t >= 1.0f;
      dragOnScreen->rotateOnDrag = ready;
      SetPainter(ready);
      if (ready && hit) hit->forceDrag = true;
    }
    if (was && !PainterOn()) OnPainting.Raise(false);
    if (!was && PainterOn()) {
      hit->ClearInputs();
      hit->ResetConnections();
      OnStartPaint.Raise();
      OnPainting.Raise(true);
      if (showMaskWhenPainting) ShowMask();
    }
  } else {
    lastTimeBrushMoved = 0.0f;
    if (loadingGroup) loadingGroup->SetActive(false);
    const bool was = PainterOn();
    SetPainter(false);
    if (was) OnPainting.Raise(false);
  }
  // The tip trails only while paint goes onto the model; otherwise it eases back to its anchor.
  if (delayedTransform) delayedTransform->delayed = over && PainterOn();
  UpdateGlitter(over, where);
  // Copied at each step because DragOnScreen may pick up its camera only later, in its own
  // FixedUpdate.
  if (billboard && dragOnScreen) billboard->cam = dragOnScreen->cam;
  // Unlike OnPainting, this repeats the current state at each step, so listeners must tolerate the
  // same value again.
  RaisePaintingReal(PainterOn());
}

void DragPaint::LateUpdate() {
  // A blinkMaskSpeed of zero or less turns off the idle blinking too, not just the one during
  // painting.
  if (!(blinkMaskSpeed > 0.0f)) return;
  const float time = engine::Time::time();
  float s = 0.0f;
  // The cosine is mapped from -1..1 onto the range between the two limits, so limits of 0.2 and
  // 0.8 give 0.5 at the midpoint. While the ring is still filling, the mask holds steady at the
  // lower limit.
  if (PainterOn())
    s = blinkMaskMinT + (blinkMaskMaxT - blinkMaskMinT) * (std::cos(time * blinkMaskSpeed) + 1.0f) * 0.5f;
  else if (engine::Input::GetMouseButton(0) && dragOnScreen && dragOnScreen->validDrag)
    s = blinkMaskMinT;
  else
    s = notPaintingBlinkMaskMinT + (notPaintingBlinkMaskMaxT - notPaintingBlinkMaskMinT) *
                                       (std::cos(time * notPaintingBlinkMaskSpeed) + 1.0f) * 0.5f;
  const Color target = Color::Lerp(hideMaskColor, showMaskColor, s);
  for (const auto& r : maskRenderers) {
    if (!r || engine::Tweens::IsTweening(r.get())) continue;
    engine::Material* m = MaskMaterial(r.get());
    if (!m) continue;
    // Easing from the current colour smooths the jump in target when painting starts or stops.
    m->SetColor(showMaskMatColorName, Color::Lerp(m->GetColor(showMaskMatColorName), target, blinkMaskColorLerp));
  }
}
