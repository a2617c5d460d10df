// The sculpt zones of SculptableBrush: markers placed on the model's snap
// receivers, picked up near the brush's hit and finished by rubbing.
#include "engine/anim/tween_render.h"
#include "engine/anim/tween_transform.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "sculpt/sculptable_brush.h"

using engine::Vector3;

namespace {

engine::SpriteRenderer* FirstSprite(const engine::GameObject* go) {
  return go ? go->GetComponentInChildren<engine::SpriteRenderer>(true) : nullptr;
}

// Divides per axis and leaves an axis as it is where the divisor is zero, so a flattened parent
// cannot put infinities into a marker's scale.
Vector3 Divided(const Vector3& a, const Vector3& b) {
  return Vector3(b.x != 0.0f ? a.x / b.x : a.x, b.y != 0.0f ? a.y / b.y : a.y, b.z != 0.0f ? a.z / b.z : a.z);
}

}  // namespace

// --- SculptZone ---

void SculptableBrush::SculptZone::Init() {
  if (!instance) return;
  // The colours come from the prefab, not from the marker, so a tint already applied to the marker
  // cannot leak into the defaults. A prefab alpha of 0.8 with sculptingSpriteAlpha 0.5 gives a
  // sculpting alpha of 0.4.
  if (engine::SpriteRenderer* sprite = FirstSprite(prefab.get())) {
    defaultInstancesColors = sprite->color();
    sculptingColor = defaultInstancesColors;
    sculptingColor.a *= sculptingSpriteAlpha;
  }
  progress = 0.0f;
}

// Adds progress per call, not per second, and reports whether the zone is complete. With
// velocityToProgress 0.1 and a velocity of 2, a call adds 0.2. The clamp keeps progress in 0 to 1,
// which the comparisons with 1 elsewhere rely on.
bool SculptableBrush::SculptZone::AddToProgress(float instantVelocity) {
  progress = engine::Mathf::Clamp01(progress + velocityToProgress * instantVelocity);
  return progress >= 1.0f;
}

float SculptableBrush::SculptZone::GetBrushVelocityStrength(float instantVelocity) const {
  return engine::Mathf::Min(brushMaxStrength, brushVelocityToStrength * instantVelocity);
}

Vector3 SculptableBrush::SculptZone::GetPosition() const {
  return instance ? instance->transform()->position() : Vector3(0.0f);
}

void SculptableBrush::SculptZone::SetSculpting(bool sculpting) {
  if (engine::SpriteRenderer* sprite = FirstSprite(instance.get()))
    sprite->set_color(sculpting ? sculptingColor : defaultInstancesColors);
}

// The marker object stays in place after the tweens; a finished zone is kept out of the search by
// its progress, not by removing the marker.
void SculptableBrush::SculptZone::FadeOut() {
  engine::SpriteRenderer* sprite = FirstSprite(instance.get());
  if (!sprite) return;
  engine::Color faded = defaultInstancesColors;
  faded.a = 0.0f;
  engine::Tweens::DOColor(sprite, faded, fadeOutDuration);
  engine::Transform* t = sprite->transform();
  engine::Tweens::DOScale(t, t->localScale() * fadeOutScale, fadeOutDuration);
}

// --- the brush's zone operations ---

void SculptableBrush::DestroySculptZonesInstances() {
  for (SculptZone& z : zones) {
    // Destroyed at once, not at the end of the frame, so old markers are gone before
    // InstantiateSculptZones creates new ones. The cleared reference is what the other zone
    // methods test to see whether a marker exists.
    if (z.instance) engine::Object::DestroyImmediate(z.instance.get());
    z.instance = nullptr;
  }
}

namespace {

// The anchors under `root` (inactive ones included, hierarchy order) tagged `tag`.
std::vector<ZoneAnchor*> ZoneAnchors(const engine::GameObject* root, const std::string& tag) {
  std::vector<ZoneAnchor*> result;
  if (tag.empty() || !root) return result;
  for (ZoneAnchor* a : root->GetComponentsInChildren<ZoneAnchor>(true))
    if (a->anchorTag() == tag) result.push_back(a);
  return result;
}

}  // namespace

// Rebuilds the markers from scratch: each enabled zone takes the first suitable anchor with its
// tag and gets a marker parented to it. Zones without an anchor or a prefab are left without a
// marker, and FindClosestZone passes over them.
void SculptableBrush::InstantiateSculptZones() {
  if (zones.empty()) return;
  DestroySculptZonesInstances();
  engine::GameObject* root = nullptr;
  if (sculptableMesh) {
    // The search starts at the mesh's parent so that anchors beside the mesh are found as well as
    // those below it.
    engine::Transform* parent = sculptableMesh->transform()->parent();
    root = parent ? parent->gameObject() : sculptableMesh->gameObject();
  }
  for (SculptZone& z : zones) {
    if (!z.enabled) continue;
    ZoneAnchor* chosen = nullptr;
    bool mirrored = false;
    for (ZoneAnchor* r : ZoneAnchors(root, z.tag)) {
      // A negative local x counts as the left side. Zones meant for the right skip such anchors;
      // other zones accept them and have their position and scale mirrored.
      const bool left = r->transform()->localPosition().x < 0.0f;
      if (left && z.direction == Direction::Right) continue;
      chosen = r;
      mirrored = left;
      break;
    }
    if (chosen && z.prefab) {
      // The marker is a separate parent for the prefab's copy, so placement and mirroring act on
      // the marker while the copy keeps an identity pose and unit scale.
      engine::GameObject* marker = engine::GameObject::Create(z.tag + "zone");
      engine::GameObject* shown = engine::Instantiate(z.prefab.get(), marker->transform(), false);
      if (shown) {
        shown->transform()->SetLocalPositionAndRotation(Vector3(0.0f), engine::Quat::Identity());
        shown->transform()->set_localScale(Vector3(1.0f));
        shown->SetActive(true);
      }
      engine::Transform* m = marker->transform();
      m->SetParent(chosen->transform(), false);
      m->set_localPosition(Mirror(z.localPosition, mirrored));
      m->set_localRotation(engine::Quat::Identity());
      // Dividing by the anchor's world scale cancels what the marker inherits. With a prefab scale
      // of 2, an anchor scale of 1, a world scale of 4 and z.scale 1, the local scale is 0.5 and
      // the marker shows at 2.
      const Vector3 s =
          Divided(z.prefab->transform()->localScale() * chosen->anchorScale(), chosen->transform()->lossyScale()) * z.scale;
      m->set_localScale(Mirror(s, mirrored));
      z.instance = marker;
      z.progress = 0.0f;
      z.snapReceiver = chosen;
    }
    z.Init();
  }
}

// Distances are measured on the screen in pixels, so depth plays no part: a marker behind the
// model competes like one in front.
SculptableBrush::SculptZone* SculptableBrush::FindClosestZone(const Vector3& point) {
  engine::Camera* cam = sculptableMesh ? sculptableMesh->RefreshCamera() : engine::Camera::main();
  if (!cam) return nullptr;
  const Vector3 p = cam->WorldToScreenPoint(point);
  // The reach is a fraction of the screen width: 0.1 on a screen 1080 wide is 108 pixels.
  float limit = (sculptOutsideZones ? zoneSnapeDistOutside : zoneSnapDist) * static_cast<float>(engine::Screen::width());
  SculptZone* result = nullptr;
  for (SculptZone& z : zones) {
    if (!z.enabled || !z.snapReceiver || !z.instance || z.progress >= 1.0f) continue;
    const Vector3 q = cam->WorldToScreenPoint(z.instance->transform()->position());
    const float d = engine::Vec2::Distance(engine::Vector2(p.x, p.y), engine::Vector2(q.x, q.y));
    if (d <= limit) {
      result = &z;
      // The limit shrinks to the best distance so far, so the last accepted zone is the nearest;
      // on a tie the later one wins.
      limit = d;
    }
  }
  return result;
}

// Makes a zone current, or with null returns to the brush's defaults. Both paths swap the settings
// records by reference, so later edits to a current record reach its owner.
void SculptableBrush::ActivateZone(SculptZone* zone) {
  if (zone) {
    if (!zone->enabled) {
      engine::Debug::LogError("SculptableBrush: " + gameObject()->name() +
                              " is trying to enable disabled zone: " + zone->tag);
      return;
    }
    if (!zone->instance) {
      engine::Debug::LogError("SculptableBrush: " + gameObject()->name() +
                              " is trying to enable a zone without a marker: " + zone->tag);
      return;
    }
    // The index comes from pointer arithmetic, so the argument has to be an element of this
    // brush's own zones vector.
    activeZoneIndex = static_cast<int>(zone - zones.data());
    if (sphericalDrag) {
      sphericalDrag->SetSettings(&zone->dragSettings, this);
      sphericalDrag->center = zone->instance->transform();
    }
    if (rotateOnDrag) rotateOnDrag->SetSettings(&zone->rotateSettings, this);
    engine::Debug::Log("Sculpt zone activated: " + zone->tag);
  } else {
    if (SculptZone* active = GetActiveZone()) active->SetSculpting(false);
    activeZoneIndex = -1;
    if (sphericalDrag) {
      // These defaults are captured in Init, which has to run before a zone is released.
      sphericalDrag->SetSettings(defaultDragSettings, defaultDragSettingsOwner.get());
      sphericalDrag->center = defaultDragCenter;
    }
    if (rotateOnDrag) rotateOnDrag->SetSettings(defaultRotateSettings, defaultRotateSettingsOwner.get());
  }
  // Comes after the swap, so the drag position is worked out with the new settings and centre.
  if (sphericalDrag) sphericalDrag->ComputePositionFromTransform(0.025f);
  OnZoneActivated.Raise(zone);
  // Finishing the last zone ends up here through the null call, since its progress has already
  // reached 1.
  if (areAllZonesFinished()) {
    OnFinishedZones.Raise();
    OnGlobalFinishedZones.Raise(this);
  }
}

// Disabled zones do not count, so a brush with no enabled zone reports true.
bool SculptableBrush::areAllZonesFinished() const {
  for (const SculptZone& z : zones)
    if (z.enabled && z.progress < 1.0f) return false;
  return true;
}
