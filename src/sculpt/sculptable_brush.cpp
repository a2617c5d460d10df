/*
 * Turns a spherical drag's movement into changes of a mesh. On a drag event, OnDragged casts a ray
 * along the tool tip, runs the loading fill, modifies the mesh at the hit and feeds the active
 * zone's progress. LateUpdate handles the way back: it returns the tool part to rest and, with the
 * button up, clears the loading state and may release the zone. The two halves share
 * moveToImpactMovedThisFrame, activeZoneIndex and the loading fields. Init captures the default
 * settings that zones temporarily replace, so it precedes zone activation.
 */
#include "sculpt/sculptable_brush.h"

#include "engine/anim/tween_render.h"
#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/ray.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/raycast_hit.h"

using engine::Vector3;

// --- Tool ---

void SculptableBrush::Tool::Init() {
  // The tip's pose is kept in world space and the moving part's in local space; Reset and
  // LateUpdate use the same spaces.
  defaultTipPosition = tip ? tip->transform()->position() : Vector3(0.0f);
  defaultTipRotation = tip ? tip->transform()->rotation() : engine::Quat::Identity();
  defaultMoveToImpactLocalPosition = moveToImpact ? moveToImpact->transform()->localPosition() : Vector3(0.0f);
  defaultMoveToImpactLocalRotation =
      moveToImpact ? moveToImpact->transform()->localRotation() : engine::Quat::Identity();
}

void SculptableBrush::Tool::Reset() {
  if (tip) tip->transform()->SetPositionAndRotation(defaultTipPosition, defaultTipRotation);
  if (moveToImpact)
    moveToImpact->transform()->SetLocalPositionAndRotation(defaultMoveToImpactLocalPosition,
                                                           defaultMoveToImpactLocalRotation);
}

void SculptableBrush::Tool::SetVisible(bool visible) {
  if (tip) tip->SetActive(visible);
  if (moveToImpact) moveToImpact->SetActive(visible);
}

// The cap applies after the multiplier: with a maximum of 1, a factor of 0.5, a multiplier of 1
// and a velocity of 3, the raw 1.5 becomes 1.
float SculptableBrush::Tool::GetBrushVelocityStrength(float instantVelocity) const {
  return engine::Mathf::Min(brushMaxStrength, brushVelocityToStrength * instantVelocity * brushStrengthMultiplier);
}

// --- the brush ---

SculptableBrush::Tool* SculptableBrush::GetSelectedTool() {
  return toolIndex >= 0 && toolIndex < static_cast<int>(tools.size()) ? &tools[static_cast<std::size_t>(toolIndex)]
                                                                       : nullptr;
}

// The active zone is stored as an index, and -1 or an index outside the vector reads as no zone.
SculptableBrush::SculptZone* SculptableBrush::GetActiveZone() {
  return activeZoneIndex >= 0 && activeZoneIndex < static_cast<int>(zones.size())
             ? &zones[static_cast<std::size_t>(activeZoneIndex)]
             : nullptr;
}

void SculptableBrush::Awake() {
  sphericalDrag = GetComponent<SphericalDrag>();
  if (sphericalDrag) {
    // Read here, before a zone can hand over its own settings, so this is the brush's own
    // sensitivity.
    defaultDragSensitivity = sphericalDrag->currentSettings().dragSensitivity;
    defaultDragCenter = sphericalDrag->center;
  } else {
    engine::Debug::LogError("SculptableBrush: " + gameObject()->name() + " has no SphericalDrag to move its tools");
  }
  defaultSculptWithoutZones = sculptWithoutZones;
  for (Tool& t : tools) t.Init();
}

void SculptableBrush::OnEnable() {
  if (sphericalDrag) {
    // Removed first so that enabling again does not sculpt twice per drag.
    sphericalDrag->OnDragged.Remove(this, &SculptableBrush::OnDragged);
    sphericalDrag->OnDragged.Add(this, &SculptableBrush::OnDragged);
  }
  moveToImpactMovedThisFrame = false;
  SetDragSensitivity(defaultDragSensitivity);
  ResetLoading(false);
}

void SculptableBrush::OnDisable() {
  DestroySculptZonesInstances();
  ResetLoading(false);
  if (sphericalDrag) sphericalDrag->OnDragged.Remove(this, &SculptableBrush::OnDragged);
  // A null zone with zero strength tells listeners that sculpting has stopped.
  OnSculpting.Raise(nullptr, 0.0f);
}

void SculptableBrush::SetDragSensitivity(float sensitivity) {
  // Writes into the record in use, which may belong to a zone or to another object, so the change
  // outlives the swap to other settings.
  if (sphericalDrag) sphericalDrag->currentSettings().dragSensitivity = sensitivity;
}

void SculptableBrush::SetLoadingCanvasVisible(bool visible) {
  if (loadingCanvas) loadingCanvas->gameObject()->SetActive(visible);
}

float SculptableBrush::LoadingFill() const { return loading ? loading->fillAmount() : 0.0f; }

void SculptableBrush::SetLoadingFill(float fill) {
  if (loading) loading->set_fillAmount(engine::Mathf::Clamp01(fill));
}

int SculptableBrush::EnabledZoneCount() const {
  int n = 0;
  for (const SculptZone& z : zones) n += z.enabled ? 1 : 0;
  return n;
}

// Runs once, on the first drag at the latest, since OnDragged calls it. Settings records are
// remembered with their owners so that they can be handed back after a zone.
void SculptableBrush::Init(bool initRotateOnDrag) {
  if (initialized) return;
  initialized = true;
  if (sphericalDrag) {
    defaultDragSettings = sphericalDrag->sharedSettings();
    defaultDragSettingsOwner = sphericalDrag->sharedSettingsOwner();
    sphericalDrag->Init();
  }
  if (rotateOnDrag) {
    defaultRotateSettings = rotateOnDrag->sharedSettings();
    defaultRotateSettingsOwner = rotateOnDrag->sharedSettingsOwner();
    if (initRotateOnDrag) rotateOnDrag->SnapDragTargetRotation();
  }
  // Markers come after the defaults are stored, so releasing a zone has something to return to.
  InstantiateSculptZones();
  lastActivatedZoneTime = 0.0f;
}

// The pointer has to be null or point into this brush's tools vector, because the index is found
// by subtraction. Passing force repeats the visibility and drag setup for a tool that is already
// selected.
void SculptableBrush::SelectTool(Tool* selected, bool force) {
  const int index = selected ? static_cast<int>(selected - tools.data()) : -1;
  if (index == toolIndex && !force) return;
  toolIndex = (index >= 0 && index < static_cast<int>(tools.size())) ? index : -1;
  loggedNoTool = false;
  for (int i = 0; i < static_cast<int>(tools.size()); ++i) tools[static_cast<std::size_t>(i)].SetVisible(i == toolIndex);
  // The drag moves the selected tool's tip; with no tool it gets null and has nothing to move.
  if (sphericalDrag) sphericalDrag->go = toolIndex >= 0 ? tools[static_cast<std::size_t>(toolIndex)].tip.get() : nullptr;
}

// Runs for a drag event and leaves early in three cases: no usable tool, no hit on the mesh, or a
// brush switched off by its own stroke. Steps depend on their order, because the fill computed
// first decides whether the mesh is modified, and the result m decides how the tool part moves.
void SculptableBrush::OnDragged() {
  Init(true);
  moveToImpactMovedThisFrame = false;
  Tool* selected = GetSelectedTool();
  if (!selected || !selected->tip) {
    if (!loggedNoTool)
      engine::Debug::LogError("SculptableBrush: " + gameObject()->name() + " has no tool selected; nothing sculpted");
    // Set so that the error is logged once, not on each drag; SelectTool clears it.
    loggedNoTool = true;
    return;
  }
  SculptZone* active = GetActiveZone();
  engine::MeshCollider* collider = sculptableMesh ? sculptableMesh->GetMeshCollider() : nullptr;

  engine::Transform* tip = selected->tip->transform();
  const Vector3 up = tip->up();
  // The ray starts behind the tip and runs along its up axis, so it can still meet a surface the
  // tip has already passed.
  const engine::Ray ray(tip->position() - up * rayStartOffset, up);
  engine::RaycastHit hit;
  const bool hits = collider && collider->Raycast(ray, hit, engine::Mathf::Infinity);
  // Leaving the model drops the tint, the canvas and the adapted sensitivity, but keeps the active
  // zone and its progress.
  if (!canSculpt || !hits) {
    if (active) active->SetSculpting(false);
    SetLoadingCanvasVisible(false);
    SetDragSensitivity(defaultDragSensitivity);
    OnSculpting.Raise(active, 0.0f);
    return;
  }

  SculptZone* zone = FindClosestZone(hit.point);
  const int nz = EnabledZoneCount();
  lastBrushPosition = hit.point;
  const float now = engine::Time::time();
  const bool zonesMatter = nz > 0 && !zones.empty() && !sculptWithoutZones;

  // The ring starts, unless a zone finished a moment ago.
  if (startLoadingTime == 0.0f) {
    const bool cooling =
        zonesMatter && !areAllZonesFinished() && now - lastActivatedZoneTime < minZoneActivationTimeToShowLoading;
    if (!cooling) startLoadingTime = now;
  }

  // The ring fills while the finger stays on the model (near a zone when zones matter).
  if (loading) {
    if (zone || !zonesMatter) {
      const float oldFill = LoadingFill();
      // With a loadingDuration of 0.5, a quarter of a second on the model gives a half-full ring.
      SetLoadingFill(startLoadingTime > 0.0f ? (now - startLoadingTime) / loadingDuration : 0.0f);
      // Once per fill that starts from empty over a zone.
      if (oldFill <= 0.0f && zone && LoadingFill() > 0.0f && !loadingNoticeSent) {
        loadingNoticeSent = true;
        OnStartLoadingZone.Raise(zone);
      }
    } else if (deselectZoneOnRelease || !active) {
      startLoadingTime = 0.0f;
      loadingNoticeSent = false;
      SetLoadingFill(0.0f);
    }
  }

  if (loadingCanvas && loadingCanvas->renderMode() == engine::RenderMode::WorldSpace) {
    bool visible;
    if (sculptOutsideZones) {
      visible = active != nullptr;
      // When sculpting outside zones is allowed, the ring shows the active zone's progress in
      // place of elapsed time.
      if (active) SetLoadingFill(active->progress);
    } else if (LoadingFill() >= 1.0f) {
      visible = false;
    } else if (!zonesMatter) {
      visible = true;
    } else if (areAllZonesFinished()) {
      visible = false;
    } else {
      visible = now - lastActivatedZoneTime >= minZoneActivationTimeToShowLoading;
    }
    SetLoadingCanvasVisible(visible);
    engine::Transform* canvasTransform = loadingCanvas->transform();
    // Lifted along the surface normal so the ring does not sink into the mesh, while its rotation
    // eases toward the tip's.
    canvasTransform->set_position(hit.point + hit.normal * loadingCanvasNormalOffset);
    canvasTransform->set_rotation(engine::Quat::Slerp(
        canvasTransform->rotation(), tip->rotation() * engine::Quat::Euler(loadingCanvasRotationOffset),
        loadingCanvasRotationSlerp));
  }

  float m = 0.0f;
  // A brush with no ring, or one that may sculpt outside zones, modifies the mesh at once; the
  // others wait for a full ring.
  if (!loading || sculptOutsideZones || LoadingFill() >= 1.0f) {
    const float v = sphericalDrag ? engine::Vec2::Magnitude(sphericalDrag->GetInstantVelocity()) : 0.0f;
    // An active zone overrides the tool's size and strength, and globalStrengthMultiplier scales
    // both cases.
    const float size = active ? active->brushSize : brushSize;
    const float strength = active ? active->GetBrushVelocityStrength(v) : selected->GetBrushVelocityStrength(v);
    m = sculptableMesh->ModifyMesh(lastBrushPosition, size, strength * globalStrengthMultiplier, true);
    // The stroke may have shaped the item, and the step that ends then
    // switches this brush off and takes its zone markers away.
    if (!isActiveAndEnabled()) return;
    // The stroke that activates a zone adds no progress to it; progress begins with the next drag.
    if (zone && !active) {
      ActivateZone(zone);
    } else if (active) {
      if (active->AddToProgress(v)) {
        active->SetSculpting(false);
        active->FadeOut();
        engine::Debug::Log("Sculpt zone finished: " + active->tag);
        // Raised while the zone is still active, so listeners can still query it. The null
        // activation that follows restores the defaults and reports when it was the last zone.
        OnZoneFinished.Raise(active);
        ActivateZone(nullptr);
        ResetLoading(false);
        // Starts the pause before the ring may show again for the next zone.
        lastActivatedZoneTime = now;
      } else {
        active->SetSculpting(true);
      }
    }
  }
  // Read again because the block above may have activated or released a zone.
  active = GetActiveZone();

  // The tool part follows the surface under the same conditions that allow sculpting, except that
  // without a ring the mesh must really have changed.
  const bool sticks =
      selected->moveToImpact && (sculptOutsideZones || (loading && LoadingFill() >= 1.0f) || (!loading && m > 0.0f));
  if (!sticks) {
    OnSculpting.Raise(active, 0.0f);
    // An active zone's own sensitivity is the one in use: it stays as it is.
    if (!active) SetDragSensitivity(defaultDragSensitivity);
    return;
  }
  engine::Transform* stick = selected->moveToImpact->transform();
  const Vector3 p0 = stick->localPosition();
  // Placed at the hit in world space just to read back the matching local position; the eased move
  // below starts from p0, not from here.
  stick->set_position(hit.point);
  const Vector3 target = stick->localPosition() + selected->moveToImpactOffset;
  if (sphericalDrag) {
    const float s = sphericalDrag->currentSettings().dragSensitivity;
    // Eases toward the default scaled by the curve's value: from 1, with a default of 1, a curve
    // value of 0.5 and a lerp of 0.2, the result is 0.9.
    SetDragSensitivity(s + (defaultDragSensitivity * modificationToSensitivity.Evaluate(m) - s) * sensitivityLerp);
  }
  stick->set_localPosition(p0 + (target - p0) * selected->moveToImpactMoveLerp);
  moveToImpactMovedThisFrame = true;
  // Listeners called above may have disabled the brush, and in that case zero strength is
  // reported.
  OnSculpting.Raise(active, isActiveAndEnabled() ? m : 0.0f);
}

void SculptableBrush::LateUpdate() {
  Tool* selected = GetSelectedTool();
  // Skipped on frames where OnDragged moved the part, otherwise the two would pull against each
  // other. The flag is cleared at the end, ready for the next frame.
  if (selected && selected->moveToImpact && !moveToImpactMovedThisFrame) {
    engine::Transform* stick = selected->moveToImpact->transform();
    const Vector3 p = stick->localPosition();
    stick->set_localPosition(p + (selected->defaultMoveToImpactLocalPosition - p) * selected->moveToImpactMoveLerp);
  }
  if (!engine::Input::GetMouseButton(0)) {
    if (selected && selected->rotationAxis) {
      engine::Transform* axis = selected->rotationAxis->transform();
      axis->set_localRotation(
          engine::Quat::Slerp(axis->localRotation(), engine::Quat::Identity(), selected->rotationAxisSlerp));
    }
    if (GetActiveZone() && deselectZoneOnRelease) ActivateZone(nullptr);
    // An active zone kept after release also keeps its loading state, so the next touch can go on
    // sculpting without filling the ring again.
    if (!GetActiveZone() || deselectZoneOnRelease) {
      bool keep = false;
      if (selected && selected->moveToImpact)
        keep = engine::Vec3::Distance(selected->moveToImpact->transform()->localPosition(),
                                      selected->defaultMoveToImpactLocalPosition) <= showLoadingCanvasToolDist;
      ResetLoading(keep);
    }
    OnSculpting.Raise(GetActiveZone(), 0.0f);
  }
  moveToImpactMovedThisFrame = false;
}

void SculptableBrush::Reset() {
  ResetLoading(false);
  if (sculptableMesh) sculptableMesh->Init();
  SetDragSensitivity(defaultDragSensitivity);
  if (sphericalDrag) {
    // The default records go back before the drags are reset, so the reset works with the brush's
    // own settings.
    sphericalDrag->SetSettings(defaultDragSettings, defaultDragSettingsOwner.get());
    sphericalDrag->center = defaultDragCenter;
  }
  for (Tool& t : tools) t.Reset();
  if (sphericalDrag) sphericalDrag->Reset();
  if (rotateOnDrag) rotateOnDrag->SetSettings(defaultRotateSettings, defaultRotateSettingsOwner.get());
  sculptWithoutZones = defaultSculptWithoutZones;
  if (rotateOnDrag) {
    rotateOnDrag->Reset(false);
    // Follows the spherical drag's reset, because the snap reads that drag's position.
    rotateOnDrag->SnapDragTargetRotation();
  }
  // Cleared directly, not through ActivateZone, so no activation or completion event is raised;
  // the markers are then rebuilt with zero progress.
  activeZoneIndex = -1;
  InstantiateSculptZones();
  lastActivatedZoneTime = 0.0f;
  OnSculpting.Raise(nullptr, 0.0f);
}

void SculptableBrush::ResetDrags() {
  // Both drags are invalidated before the resets, so a finger still held does not carry its old
  // drag on.
  if (sphericalDrag) sphericalDrag->InvalidateDrag();
  if (rotateOnDrag) rotateOnDrag->InvalidateDrag();
  if (sphericalDrag) sphericalDrag->Reset();
  if (rotateOnDrag) rotateOnDrag->Reset(false);
}

void SculptableBrush::ResetLoading(bool keepLoadingCanvasEnabled) {
  startLoadingTime = 0.0f;
  loadingNoticeSent = false;
  SetLoadingFill(0.0f);
  SetLoadingCanvasVisible(keepLoadingCanvasEnabled);
}

void SculptableBrush::BounceTool(float delay) {
  Tool* selected = GetSelectedTool();
  if (!selected || !selected->tip) return;
  engine::Transform* tip = selected->tip->transform();
  // A punch still running is completed first, so the new one starts from the tip's full scale and
  // repeated bounces do not build up a drift.
  engine::Tweens::Complete(tip);
  engine::Tweens::DOPunchScale(tip, bouncePunch, bouncePunchDuration, bouncePunchVibrato, bouncePunchElasticity)
      .SetDelay(delay)
      .SetTarget(tip);
}
