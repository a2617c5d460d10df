/*
 * Keeps the registered canvases, builds a sorted draw list from them and paints it into the screen
 * or a camera's target. The public calls share one State, which S() sets up afresh whenever the
 * hooks object is gone. Those hooks pass the pipeline's events to DrawCanvasesFor; its first call
 * in a frame runs UpdateCanvases, and later calls in that frame draw from the list already built.
 * Code that needs current sizes or order before then calls UpdateCanvases itself.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_drawer.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Lives in the world's asset pool: the hooks and the state follow the world.
class UIHooks final : public Object {
 public:
  UIHooks() : Object("UI") {}
  const char* TypeName() const override { return "UIHooks"; }
  void OnAfterCameras() { UISystem::DrawCanvasesFor(nullptr); }
  void OnPostRender(Camera* camera) { UISystem::DrawCanvasesFor(camera); }
};

// One State serves the whole process. S() resets everything but the drawer when it has to create
// new hooks.
struct State {
  Ref<Object> hooks;
  std::vector<Ref<Canvas>> canvases;
  std::vector<UISystem::SortingCanvas> sorting;
  // Frame of the last fade step; -1 means none has run since the reset.
  int fadedFrame = -1;
  int updatedFrame = -1;
  int drawnFrame = -1;
  int graphicsDrawn = 0;
  int graphicsDrawnLast = 0;
  CanvasDrawer drawer;
};

// Gives the state as it is, without creating hooks, for callers that must not set the UI up as a
// side effect.
State& Raw() {
  static State state;
  return state;
}

State& S() {
  State& s = Raw();
  // An empty hooks reference means a first use or that the old hooks object is gone, so lists and
  // frame marks from before must not carry over.
  if (!s.hooks) {
    s.canvases.clear();
    s.sorting.clear();
    s.fadedFrame = s.updatedFrame = s.drawnFrame = -1;
    s.graphicsDrawn = s.graphicsDrawnLast = 0;
    auto* hooks = World::Get().CreateAsset<UIHooks>();
    RenderPipeline::onAfterCameras().Add(hooks, &UIHooks::OnAfterCameras);
    Camera::onPostRender().Add(hooks, &UIHooks::OnPostRender);
    s.hooks = hooks;
  }
  return s;
}

// A canvas dropped here comes back only through Register, which puts it at the end of the list.
void Compact(State& s) {
  std::erase_if(s.canvases, [](const Ref<Canvas>& c) { return !c || !c->isActiveAndEnabled(); });
}

// Pre-order over a sorting canvas's tree: depths and the draw list.
void Collect(Transform* t, Canvas* sorting, std::vector<Ref<Graphic>>& out, int& depth) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy() || go->destroyed()) return;
  // A nested canvas that is disabled or does not override sorting falls through, so its graphics
  // join the outer canvas's list.
  if (Canvas* c = go->GetComponent<Canvas>(); c && c != sorting && c->isActiveAndEnabled() && c->overrideSorting())
    return;  // sorts its own branch
  for (Graphic* g : go->GetComponents<Graphic>()) {
    if (!g->isActiveAndEnabled()) continue;
    // The depth is shared by reference through the recursion, so numbers run on without gaps: a
    // parent with one graphic gets 0, its first child's graphic 1.
    g->set_depth(depth++);
    g->set_drawCanvas(sorting);
    out.emplace_back(g);
  }
  std::vector<Transform*> kids = t->children();
  for (Transform* k : kids) Collect(k, sorting, out, depth);
}

// Ranks overlays after camera and world canvases, so they are drawn on top.
int ModeRank(const Canvas* c) { return c->isOverlay() ? 1 : 0; }

}  // namespace

void UISystem::Register(Canvas* canvas) {
  State& s = S();
  RenderPipeline::Install();
  // Registering twice keeps the first entry and its place, which settles ties in the sort.
  for (const Ref<Canvas>& c : s.canvases)
    if (c.get() == canvas) return;
  s.canvases.emplace_back(canvas);
}

void UISystem::Unregister(Canvas* canvas) {
  State& s = Raw();
  // Without hooks there is nothing to remove, and going through S() would create a new hooks asset
  // just to unregister.
  if (!s.hooks) return;
  std::erase_if(s.canvases, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

std::vector<Canvas*> UISystem::canvases() {
  State& s = S();
  Compact(s);
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& c : s.canvases) out.push_back(c.get());
  return out;
}

void UISystem::UpdateCanvases() {
  State& s = S();
  Compact(s);
  std::vector<Canvas*> all;
  for (const Ref<Canvas>& c : s.canvases) all.push_back(c.get());

  // Sizes first: scalers and the screen-driven roots, then anchors and layout.
  std::vector<Canvas*> roots;
  for (Canvas* c : all)
    if (c->isRootCanvas()) roots.push_back(c);
  // The scaler runs before the driven rect is updated, and the anchors are resolved after it,
  // since each step builds on the size left by the one before.
  for (Canvas* c : roots) {
    if (CanvasScaler* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) scaler->Handle();
    c->UpdateDrivenRect();
    if (RectTransform* rt = c->rectTransform()) rt->ForceUpdateRectTransforms();
    c->CheckDrawable();
  }
  // Layout waits for a second pass, when every root has its final size.
  for (Canvas* c : roots)
    if (RectTransform* rt = c->rectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);

  // Sorting canvases and their draw lists.
  std::vector<Canvas*> sortingList;
  for (Canvas* c : all)
    if (c->isRootCanvas() || c->overrideSorting()) sortingList.push_back(c);
  // Sorts by mode, then camera depth, then sorting order. A canvas on a camera of depth -1 with
  // order 5 comes before one on depth 0 with order 0. A missing camera counts as depth 0, and full
  // ties keep registration order.
  std::stable_sort(sortingList.begin(), sortingList.end(), [](const Canvas* a, const Canvas* b) {
    int ra = ModeRank(a), rb = ModeRank(b);
    if (ra != rb) return ra < rb;
    if (ra == 0) {
      Camera* ca = a->eventCamera();
      Camera* cb = b->eventCamera();
      float da = ca ? ca->depth() : 0.0f, db = cb ? cb->depth() : 0.0f;
      if (da != db) return da < db;
    }
    return a->sortingOrder() < b->sortingOrder();
  });
  s.sorting.clear();
  int order = 0;
  for (Canvas* c : sortingList) {
    SortingCanvas entry;
    entry.canvas = c;
    // Depths restart at 0 for each sorting canvas, so they compare only within one canvas.
    int depth = 0;
    Collect(c->transform(), c, entry.graphics, depth);
    c->set_renderOrder(order++);
    s.sorting.push_back(std::move(entry));
  }

  // Tint fades advance once a frame.
  int frame = Time::frameCount();
  // UpdateCanvases can run several times in a frame; without this check each run would add the
  // frame's delta time to the fades again.
  if (s.fadedFrame != frame) {
    s.fadedFrame = frame;
    for (const SortingCanvas& sc : s.sorting)
      for (const Ref<Graphic>& g : sc.graphics)
        if (g) g->AdvanceCrossFade(Time::deltaTime(), Time::unscaledDeltaTime());
  }
  s.updatedFrame = frame;
}

// The reference is to the live list, whose entries the next UpdateCanvases replaces.
const std::vector<UISystem::SortingCanvas>& UISystem::sortingCanvases() { return S().sorting; }

const std::vector<Ref<Graphic>>& UISystem::GraphicsOf(const Canvas* sortingCanvas) {
  // A shared empty list lets the function return a reference even when no canvas matches.
  static const std::vector<Ref<Graphic>> none;
  for (const SortingCanvas& sc : S().sorting)
    if (sc.canvas.get() == sortingCanvas) return sc.graphics;
  return none;
}

void UISystem::DrawCanvasesFor(Camera* camera) {
  State& s = S();
  int frame = Time::frameCount();
  if (s.drawnFrame != frame) {
    // The first draw of a frame brings the canvases up to date.
    s.drawnFrame = frame;
    s.graphicsDrawnLast = s.graphicsDrawn;
    s.graphicsDrawn = 0;
    UpdateCanvases();
  }
  // Canvases stay up to date on frames that leave the screen undrawn.
  if (!RenderPipeline::screenDrawnThisFrame() && (!camera || !camera->targetTexture())) return;
  if (camera) {
    RenderTexture* target = camera->targetTexture();
    for (const SortingCanvas& sc : s.sorting) {
      Canvas* c = sc.canvas.get();
      // Overlays wait for the call with a null camera; other canvases are drawn only after their
      // own event camera.
      if (!c || c->isOverlay() || c->eventCamera() != camera) continue;
      RenderTexture* t = target ? target : RenderPipeline::screen();
      if (!t) continue;
      std::span<Color32> px = t->colorBuffer();
      if (px.empty()) continue;
      s.graphicsDrawn += s.drawer.Draw(sc, px.data(), t->width(), t->height(), camera);
      t->MarkChanged();
    }
    return;
  }
  RenderTexture* screen = RenderPipeline::screen();
  if (!screen) return;
  std::span<Color32> px = screen->colorBuffer();
  if (px.empty()) return;
  for (const SortingCanvas& sc : s.sorting) {
    Canvas* c = sc.canvas.get();
    if (!c || !c->isOverlay()) continue;
    s.graphicsDrawn += s.drawer.Draw(sc, px.data(), screen->width(), screen->height(), nullptr);
  }
  screen->MarkChanged();
}

void UISystem::DrawOverlaysInto(Color32* pixels, int width, int height) {
  State& s = S();
  // Leaves drawnFrame and the draw counts alone, so the frame's regular drawing still does its own
  // update.
  UpdateCanvases();
  for (const SortingCanvas& sc : s.sorting) {
    Canvas* c = sc.canvas.get();
    if (!c || !c->isOverlay()) continue;
    s.drawer.Draw(sc, pixels, width, height, nullptr);
  }
}

int UISystem::graphicsDrawnLastFrame() {
  State& s = S();
  return s.drawnFrame == Time::frameCount() ? s.graphicsDrawn : s.graphicsDrawnLast;
}

}  // namespace engine
