/*
 * Finds which graphics of a canvas lie under the pointer and reports them as raycast results.
 * Enabled raycasters are registered with the EventSystem. Raycast goes through the sorting
 * canvases that share this canvas's root, keeps the drawn graphics that accept the point, and
 * appends them top-most first within each sorting canvas. It relies on the graphic lists and
 * depths the UI system has already filled in.
 */
#include "engine/ui/graphic_raycaster.h"

#include <algorithm>
#include <climits>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_system.h"

namespace engine {

void BaseRaycaster::OnEnable() { EventSystem::RegisterRaycaster(this); }
void BaseRaycaster::OnDisable() { EventSystem::UnregisterRaycaster(this); }

namespace {

// The raycaster of the nearest canvas above the graphic that has one.
const GraphicRaycaster* ResponsibleRaycaster(const Graphic* g) {
  for (Transform* t = g->transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled())
      if (GraphicRaycaster* r = t->gameObject()->GetComponent<GraphicRaycaster>(); r && r->isActiveAndEnabled())
        return r;
  return nullptr;
}

}  // namespace

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
  Canvas* c = canvas();
  return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = canvas();
  // INT_MIN puts canvases that aren't overlays below any overlay when priorities are compared.
  return c && c->isOverlay() ? c->sortingOrder() : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const {
  Canvas* c = canvas();
  return c && c->isOverlay() ? c->rootCanvas()->renderOrder() : INT_MIN;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* own = canvas();
  if (!own || !own->isActiveAndEnabled() || !own->rootCanvas()->CheckDrawable()) return;
  Camera* cam = eventCamera();
  Vector2 sp = eventData.position;
  if (cam) {
    Rect pr = cam->pixelRect();
    // The far edges are excluded, so with two cameras side by side a point on the shared border
    // belongs to just one.
    if (sp.x < pr.x || sp.y < pr.y || sp.x >= pr.xMax() || sp.y >= pr.yMax()) return;
  }
  Ray ray = RectTransformUtility::ScreenPointToRay(cam, sp);
  Canvas* root = own->rootCanvas();
  for (const UISystem::SortingCanvas& sc : UISystem::sortingCanvases()) {
    Canvas* c = sc.canvas.get();
    // Nested canvases that sort on their own have separate entries, so the match is on the root
    // rather than on this canvas.
    if (!c || c->rootCanvas() != root) continue;
    std::vector<const Graphic*> hits;
    for (const Ref<Graphic>& ref : sc.graphics) {
      Graphic* g = ref.get();
      // A depth below 0 means the graphic wasn't drawn in the last UI update, so it can't be hit.
      if (!g || g->depth() < 0 || !g->raycastTarget() || !g->isActiveAndEnabled()) continue;
      if (ResponsibleRaycaster(g) != this) continue;
      if (!g->Raycast(sp, cam)) continue;
      hits.push_back(g);
    }
    // Top-most (drawn last) first.
    std::sort(hits.begin(), hits.end(), [](const Graphic* a, const Graphic* b) { return a->depth() > b->depth(); });
    for (const Graphic* g : hits) {
      Transform* t = g->transform();
      Vector3 forward = t->rotation() * Vector3(0.0f, 0.0f, 1.0f);
      if (ignoreReversedGraphics_) {
        Vector3 viewDir = cam ? cam->transform()->rotation() * Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 0.0f, 1.0f);
        // A graphic turned 180 degrees about its y axis has a forward of (0, 0, -1), giving -1
        // here, and is skipped; so is one seen exactly edge-on.
        if (glm::dot(viewDir, forward) <= 0.0f) continue;
      }
      float distance = 0.0f;
      if (cam && c->eventCamera()) {
        Vector3 normal = forward;
        float denom = glm::dot(normal, ray.direction);
        // Where the ray meets the graphic's plane: from z = -10 looking along +z, a graphic at z =
        // 0 is at distance 10. A ray almost parallel to the plane keeps 0 rather than dividing by
        // a tiny number.
        if (std::fabs(denom) > 1e-8f) distance = glm::dot(t->position() - ray.origin, normal) / denom;
        // The plane lies behind the ray's origin.
        if (distance < 0.0f) continue;
      }
      RaycastResult r;
      r.gameObject = g->gameObject();
      r.module = this;
      r.distance = distance;
      r.depth = g->depth();
      r.sortingOrder = c->sortingOrder();
      r.screenPosition = sp;
      // The position in the shared list: with three results already there, this one gets 3.
      r.index = static_cast<int>(results.size());
      r.worldNormal = -forward;
      // Without a camera the distance is 0, so this is the ray's origin.
      r.worldPosition = ray.origin + ray.direction * distance;
      results.push_back(r);
    }
  }
}

}  // namespace engine
