/*
 * Builds a UI element's mesh lazily, tests pointer hits against its rectangle and fades its tint.
 * Changes of colour or material only mark the mesh dirty; GetMesh rebuilds it when next asked, and
 * also when the rectangle has changed or MeshOutdated says so. The tint is kept apart from the
 * mesh, so a cross-fade runs through AdvanceCrossFade without marking it dirty. Raycast walks up
 * the parents so that filters on any of them can refuse the hit.
 */
#include "engine/ui/graphic.h"
#include "engine/ui/mesh_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_raycast_filter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

Graphic::Graphic() = default;

// Copies the settings and the current tint. The mesh, depth, draw canvas, running fade and error
// flag start fresh, so the copy builds its own mesh on first use.
Graphic::Graphic(const Graphic& other)
    : Behaviour(other),
      color_(other.color_),
      material_(other.material_),
      raycastTarget_(other.raycastTarget_),
      raycastPadding_(other.raycastPadding_),
      maskable_(other.maskable_),
      tint_(other.tint_) {}

void Graphic::set_color(const Color& c) {
  // Setting the same colour again costs no rebuild.
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

void Graphic::set_material(Material* m) {
  material_ = m;
  SetVerticesDirty();
}

Texture* Graphic::mainTexture() const {
  if (Material* m = material_.get()) {
    Texture* t = nullptr;
    if (m->TryGetTexture("_MainTex", t)) return t;
  }
  return nullptr;
}

RectTransform* Graphic::rectTransform() const {
  return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

Canvas* Graphic::canvas() const {
  // The walk starts at the object itself and passes over disabled canvases to the next one up.
  for (Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

void Graphic::OnEnable() {
  RectTransform::Ensure(gameObject());
  SetVerticesDirty();
}

void Graphic::ReportOnce(const std::string& problem) const {
  // The flag silences every later problem, even a different one, until ClearReport is called.
  if (reported_) return;
  reported_ = true;
  Debug::LogError(std::string(TypeName()) + " '" + (gameObject() ? gameObject()->name() : std::string()) +
                  "': " + problem);
}

const VertexHelper& Graphic::GetMesh() {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  if (verticesDirty_ || !(r == meshRect_) || MeshOutdated()) {
    meshRect_ = r;
    // Cleared before building, so a graphic that marks itself dirty while filling its mesh is
    // built again on the next call.
    verticesDirty_ = false;
    mesh_.Clear();
    // Tested before the sign, because a NaN size compares false with < 0 and would get through.
    // Either way the mesh stays empty.
    bool finite = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    if (!finite) {
      ReportOnce("the rectangle is not finite; drawn as nothing");
    } else if (r.width < 0.0f || r.height < 0.0f) {
      ReportOnce("negative size " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                 "; drawn as nothing");
    } else {
      OnPopulateMesh(mesh_);
      // Effects run on the finished vertices, so they must follow OnPopulateMesh.
      ApplyMeshEffects(*this, mesh_);
    }
  }
  return mesh_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  Rect r = rectTransform() ? rectTransform()->rect() : Rect();
  vh.AddRect(r.min(), r.max(), Vector2(0.0f), Vector2(1.0f), color_);
}

Rect Graphic::RaycastRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return Rect();
  Rect r = rt->rect();
  // Positive padding shrinks the area: x from 0 to 100 with 10 on the left and right gives 10 to
  // 90, while -5 gives -5 to 105.
  return Rect::MinMaxRect(r.xMin() + raycastPadding_.x, r.yMin() + raycastPadding_.y, r.xMax() - raycastPadding_.z,
                          r.yMax() - raycastPadding_.w);
}

bool Graphic::Raycast(const Vector2& screenPoint, Camera* eventCamera) const {
  if (!isActiveAndEnabled()) return false;
  RectTransform* rt = rectTransform();
  if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, eventCamera, raycastPadding_))
    return false;
  bool ignoreParentGroups = false;
  for (Transform* t = transform(); t; t = t->parent()) {
    bool keepGoing = true;
    for (const auto& c : t->gameObject()->components()) {
      if (c->destroyed()) continue;
      // A canvas with its own sorting ends the walk, but the remaining filters on its object are
      // still asked.
      if (auto* nested = dynamic_cast<Canvas*>(c.get()); nested && nested->overrideSorting()) keepGoing = false;
      auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c.get());
      if (!filter) continue;
      if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
        if (!group->isActiveAndEnabled() || ignoreParentGroups) continue;
        // The group that sets this is still tested itself. Groups met afterwards are skipped,
        // while filters of other kinds keep their say.
        if (group->ignoreParentGroups()) ignoreParentGroups = true;
      }
      if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
    }
    if (!keepGoing) break;
  }
  return true;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  if (!useRGB && !useAlpha) return;
  Color to = target;
  // Channels not being faded take the present tint: from (1, 0.5, 0, 1), fading only alpha to 0
  // ends at (1, 0.5, 0, 0).
  if (!useRGB) to = Color(tint_.r, tint_.g, tint_.b, target.a);
  if (!useAlpha) to.a = tint_.a;
  // Written as a negation so that NaN is caught too. Such durations set the tint at once and
  // cancel a running fade, so AdvanceCrossFade never divides by zero.
  if (!(duration > 0.0f) || !std::isfinite(duration)) {
    fade_.active = false;
    tint_ = to;
    return;
  }
  // Replaces a fade under way and starts from the tint it had reached, so the colour doesn't jump.
  fade_ = CrossFade{true, tint_, to, duration, 0.0f, ignoreTimeScale};
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor(Color(1.0f, 1.0f, 1.0f, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::AdvanceCrossFade(float deltaTime, float unscaledDeltaTime) {
  if (!fade_.active) return;
  fade_.elapsed += fade_.unscaled ? unscaledDeltaTime : deltaTime;
  // After 0.05 s of a 0.2 s fade t is 0.25. The clamp keeps a long frame from overshooting the
  // target.
  float t = std::clamp(fade_.elapsed / fade_.duration, 0.0f, 1.0f);
  tint_ = Color::Lerp(fade_.from, fade_.to, t);
  if (t >= 1.0f) fade_.active = false;
}

}  // namespace engine
