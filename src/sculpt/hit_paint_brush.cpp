/*
 * Turns spherical drag steps into painting with the selected tool. Subscribe hooks OnDragged to
 * the drag; each step casts from the tool's tip, advances the ring and, once loaded, schedules the
 * painter through Invoke. LateUpdate closes the frame: it eases the stick part home when no step
 * moved it, and without a held button switches the painter off and empties the ring. Tool changes
 * go through SelectTool, which keeps toolIndex_, hitScreen and the drag's object matched.
 * OnDragged calls Init itself, but SelectTool and Reset use the recorded poses without doing so,
 * so Init must come before them.
 */
#include "sculpt/hit_paint_brush.h"

#include <cmath>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

engine::Event<bool> HitPaintBrush::OnPainting;
engine::Event<HitPaintBrush::Tool*> HitPaintBrush::OnActivateTool;

namespace {
// Must match the method name given in ENGINE_INVOKABLES, since Invoke, IsInvoking and CancelInvoke
// find it by this text.
constexpr const char* kActivate = "ActivateToolPainterInvoke";
}

void HitPaintBrush::Tool::Init() {
  // The tip is recorded in world space and the stick part in local space. Reset has to write them
  // back in the same spaces.
  defaultTipPosition = tip ? tip->transform()->position() : Vector3(0.0f);
  defaultTipRotation = tip ? tip->transform()->rotation() : engine::Quat::Identity();
  defaultMoveToImpactLocalPosition = moveToImpact ? moveToImpact->transform()->localPosition() : Vector3(0.0f);
  defaultMoveToImpactLocalRotation = moveToImpact ? moveToImpact->transform()->localRotation() : engine::Quat::Identity();
  defaultToRotateWithYRotation =
      toRotateWithYPosition ? toRotateWithYPosition->transform()->localRotation() : engine::Quat::Identity();
}

void HitPaintBrush::Tool::Reset() {
  if (tip) {
    tip->transform()->set_position(defaultTipPosition);
    tip->transform()->set_rotation(defaultTipRotation);
  }
  if (moveToImpact) {
    moveToImpact->transform()->set_localPosition(defaultMoveToImpactLocalPosition);
    moveToImpact->transform()->set_localRotation(defaultMoveToImpactLocalRotation);
  }
}

void HitPaintBrush::Tool::SetVisible(bool visible) {
  if (tip) tip->SetActive(visible);
  if (moveToImpact) moveToImpact->SetActive(visible);
}

void HitPaintBrush::Init() {
  if (initialized) return;
  initialized = true;
  if (!sphericalDrag) sphericalDrag = GetComponent<SphericalDrag>();
  for (Tool& t : tools) t.Init();
}

void HitPaintBrush::SelectTool(Tool* selected, bool force) {
  if (selected == tool() && !force) return;
  // A start still waiting from the previous tool would otherwise switch on the new tool's painter,
  // because the delayed method looks up the tool when it runs.
  CancelInvoke(kActivate);
  // Only a pointer to an entry of tools selects something. Null or a pointer to a copy leaves -1,
  // which hides all tools and clears hitScreen and the drag's object.
  toolIndex_ = -1;
  for (std::size_t i = 0; i < tools.size(); ++i)
    if (&tools[i] == selected) toolIndex_ = static_cast<int>(i);
  Tool* t = tool();
  // The painter object is inactive between strokes, so the search includes
  // inactive objects; otherwise a re-selected tool would lose its painter.
  hitScreen = t && t->painter ? t->painter->GetComponentInChildren<ScreenHitPainter>(true) : nullptr;
  if (hitScreen) hitScreen->forceDrag = false;
  for (Tool& each : tools) each.SetVisible(&each == t);
  if (sphericalDrag) sphericalDrag->go = t ? t->tip : engine::Ref<engine::GameObject>();
  if (t) {
    // The tip goes back to its recorded pose before the drag's Init runs on it.
    t->Reset();
    if (sphericalDrag) sphericalDrag->Init();
  }
}

void HitPaintBrush::Reset() {
  ResetLoading(false);
  moveToImpactMovedThisFrame = false;
  if (hitScreen) hitScreen->forceDrag = false;
  for (Tool& t : tools) t.Reset();
}

void HitPaintBrush::BounceTool(float delay) {
  Tool* t = tool();
  if (!t || !t->tip) return;
  engine::Transform* tip = t->tip->transform();
  // Finishing a running punch first keeps the new one from starting at a half-punched scale.
  engine::Tweens::Complete(tip);
  engine::Tweens::DOPunchScale(tip, bouncePunch, bouncePunchDuration, bouncePunchVibrato, bouncePunchElasticity)
      .SetDelay(delay);
}

void HitPaintBrush::ResetLoading(bool keepLoadingCanvasEnabled) {
  // Zero stands for not started; the next step that hits the model puts the current time here.
  startLoadingTime = 0.0f;
  if (loading) loading->set_fillAmount(0.0f);
  if (loadingCanvas) loadingCanvas->set_enabled(keepLoadingCanvasEnabled);
}

void HitPaintBrush::ActivateToolPainterInvoke() {
  Tool* t = tool();
  if (!t || !t->painter) return;
  t->painter->SetActive(true);
  OnActivateTool.Raise(t);
}

bool HitPaintBrush::PainterActive() {
  Tool* t = tool();
  return t && t->painter && t->painter->activeSelf();
}

void HitPaintBrush::SwitchPainterOff() {
  // A painter waiting out its delay is still inactive, so the pending call has to be cancelled as
  // well or it would switch on later.
  CancelInvoke(kActivate);
  Tool* t = tool();
  if (t && t->painter) t->painter->SetActive(false);
}

// False when there is no ring image, so OnDragged tests for a missing image separately and treats
// it as loaded.
bool HitPaintBrush::RingFull() const { return loading && loading->fillAmount() >= 1.0f; }

void HitPaintBrush::OnDragged() {
  Init();
  moveToImpactMovedThisFrame = false;
  Tool* t = tool();
  // No tool selected (no item matched): nothing to cast from.
  if (!t || !t->tip) {
    OnPainting.Raise(false);
    return;
  }
  if (!meshCollider) {
    // Drag steps repeat, so the flag keeps the error from being logged on each of them.
    if (!missingColliderLogged_)
      engine::Debug::LogError("HitPaintBrush on '" + gameObject()->name() + "': no mesh collider to paint on");
    missingColliderLogged_ = true;
    OnPainting.Raise(false);
    return;
  }
  engine::Transform* tip = t->tip->transform();
  // Starting behind the tip lets the ray still meet a surface the tip has already touched or
  // slightly entered.
  const engine::Ray ray(tip->position() - tip->forward() * rayStartOffset, tip->forward());
  engine::RaycastHit hit;
  if (!meshCollider->Raycast(ray, hit, engine::Physics::Infinity)) {
    // Leaving the model costs all loading progress: the ring starts from empty at the next hit.
    SwitchPainterOff();
    OnPainting.Raise(false);
    ResetLoading(false);
    return;
  }
  const float now = engine::Time::time();
  if (startLoadingTime == 0.0f) startLoadingTime = now;
  // With the default duration of 0.75, a hit 0.3 seconds after the first one fills the ring to
  // 0.4.
  if (loading) loading->set_fillAmount(startLoadingTime > 0.0f ? (now - startLoadingTime) / loadingDuration : 0.0f);

  if (loadingCanvas && loadingCanvas->renderMode() == engine::RenderMode::WorldSpace) {
    loadingCanvas->set_enabled(!loading || !RingFull());
    engine::Transform* canvas = loadingCanvas->transform();
    canvas->set_position(hit.point + hit.normal * loadingCanvasNormalOffset);
    const Quaternion moved = sphericalDrag && sphericalDrag->go ? sphericalDrag->go->transform()->rotation()
                                                               : engine::Quat::Identity();
    const Quaternion target = moved * engine::Quat::Euler(loadingCanvasRotationOffset);
    // On the press the canvas snaps to its target rotation; on other steps it covers a share of
    // what remains, so it trails the tool smoothly.
    canvas->set_rotation(engine::Quat::Slerp(canvas->rotation(), target,
                                             engine::Input::GetMouseButtonDown(0) ? 1.0f : loadingCanvasRotationSlerp));
  }

  const bool loaded = !loading || RingFull();
  // The stick part sticks once the tool is loaded, with or without a ring.
  if (t->moveToImpact && loaded) {
    engine::Transform* part = t->moveToImpact->transform();
    const Vector3 p = part->localPosition();
    // Placing the part at the hit and reading its local position back converts the point into the
    // parent's space. The part is then set between its old place p and the target q, 0.3 of the
    // way by default.
    part->set_position(hit.point);
    const Vector3 q = part->localPosition() + t->moveToImpactOffset;
    part->set_localPosition(engine::Vec3::Lerp(p, q, t->moveToImpactMoveLerp));
    moveToImpactMovedThisFrame = true;
  }
  if (loaded) {
    // The IsInvoking test lets the delay run out; without it, further drag steps would queue more
    // starts.
    if (t->painter && !t->painter->activeSelf() && !IsInvoking(kActivate)) Invoke(kActivate, activatePaintDelay);
  } else if (PainterActive()) {
    SwitchPainterOff();
  }
  const float speed = sphericalDrag ? glm::length(sphericalDrag->GetInstantVelocity()) : 0.0f;
  // Raised before the return below, so listeners also hear false while the ring is filling. A tool
  // held still reports false even with its painter active.
  OnPainting.Raise(PainterActive() && speed > 0.0f);
  if (!loaded) return;

  if (t->toRotateWithYPosition) {
    const float y = sphericalDrag ? sphericalDrag->position.y : 0.0f;
    // Built from the recorded rotation each time, so it does not add up over steps: with the
    // default amount, y = 0.5 gives half a turn.
    t->toRotateWithYPosition->transform()->set_localRotation(t->defaultToRotateWithYRotation *
                                                             engine::Quat::Euler(t->toRotateWithYAmount * y));
  }
  if (hitScreen) {
    engine::Camera* cam = hitScreen->camera ? hitScreen->camera.get() : engine::Camera::main();
    if (cam) {
      const Vector3 s = cam->WorldToScreenPoint(hit.point);
      const Vector3 pointer = engine::Input::mousePosition();
      // Pointer plus offset gives the hit's screen point. For a hit at (500, 800) and a pointer at
      // (520, 700) the offset is (-20, 100).
      hitScreen->screenPositionOffset = Vector2(s.x - pointer.x, s.y - pointer.y);
    }
  }
}

void HitPaintBrush::Subscribe() {
  if (!sphericalDrag) sphericalDrag = GetComponent<SphericalDrag>();
  if (!sphericalDrag) return;
  // Removing first keeps one subscription however often the component is enabled.
  sphericalDrag->OnDragged.Remove(this, &HitPaintBrush::OnDragged);
  sphericalDrag->OnDragged.Add(this, &HitPaintBrush::OnDragged);
}

void HitPaintBrush::OnEnable() {
  Subscribe();
  moveToImpactMovedThisFrame = false;
  ResetLoading(false);
}

void HitPaintBrush::OnDisable() {
  CancelInvoke();
  ResetLoading(false);
  if (sphericalDrag) sphericalDrag->OnDragged.Remove(this, &HitPaintBrush::OnDragged);
  OnPainting.Raise(false);
}

void HitPaintBrush::LateUpdate() {
  if (Tool* t = tool()) {
    // The flag tells whether a drag step placed the part since the last LateUpdate. If none did,
    // the part eases back, also while the button is held off the model.
    if (t->moveToImpact && !moveToImpactMovedThisFrame) {
      engine::Transform* part = t->moveToImpact->transform();
      part->set_localPosition(
          engine::Vec3::Lerp(part->localPosition(), t->defaultMoveToImpactLocalPosition, t->moveToImpactMoveLerp));
    }
    if (!engine::Input::GetMouseButton(0)) {
      SwitchPainterOff();
      OnPainting.Raise(false);
      if (hitScreen) {
        hitScreen->forceDrag = false;
        hitScreen->ClearInputs();
        hitScreen->ResetConnections();
      }
      if (t->rotationAxis) {
        engine::Transform* axis = t->rotationAxis->transform();
        axis->set_localRotation(engine::Quat::Slerp(axis->localRotation(), engine::Quat::Identity(), t->rotationAxisSlerp));
      }
      ResetLoading(false);
    } else if (hitScreen) {
      // Follows the painter's state, so the drag is not forced while the ring fills or the start
      // delay runs.
      hitScreen->forceDrag = PainterActive();
    }
  }
  // Cleared last, after the check above has used it, so the next frame needs a new hit to hold the
  // part.
  moveToImpactMovedThisFrame = false;
}
