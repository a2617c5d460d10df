/*
 * Draws one sorting canvas by walking its transform tree and sending its graphics to the
 * rasterizer as projected triangles. Draw sets the camera, viewport and counter that the other
 * methods read, then Walk hands a Branch down the tree with the clip, alpha and mask depth
 * gathered so far. DrawGraphic applies these to a mesh, and Project maps both mesh vertices and
 * mask corners to pixels. The next Draw overwrites this state, so a drawer handles one canvas at a
 * time.
 */
#include "engine/ui/canvas_drawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"

namespace engine {

int CanvasDrawer::Draw(const UISystem::SortingCanvas& sc, Color32* pixels, int width, int height, Camera* camera) {
  Canvas* canvas = sc.canvas.get();
  if (!canvas || !pixels || width <= 0 || height <= 0) return 0;
  if (!canvas->rootCanvas()->CheckDrawable()) return 0;
  canvas_ = canvas;
  camera_ = camera;
  drawn_ = 0;
  // Without a camera the viewport fields keep their old values, which Project then doesn't read.
  if (camera) {
    viewProjection_ = camera->viewProjectionMatrix();
    Rect pr = camera->pixelRect();
    vx_ = pr.x;
    vy_ = pr.y;
    vw_ = pr.width;
    vh_ = pr.height;
  }
  raster_.Begin(pixels, width, height);
  Branch root;
  root.clip = raster_.full();
  if (camera) {
    // Rounded outwards, so pixels partly covered by the viewport's edge stay in the clip.
    UIClipRect view{static_cast<int>(std::floor(vx_)), static_cast<int>(std::floor(vy_)),
                    static_cast<int>(std::ceil(vx_ + vw_)), static_cast<int>(std::ceil(vy_ + vh_))};
    root.clip = root.clip.Intersect(view);
  }
  // Groups above the canvas still count.
  Transform* top = canvas->transform();
  // Starts at the parent because Walk applies the groups on the canvas's own object; starting at
  // the canvas would count them twice.
  root.alpha = top->parent() ? CanvasGroup::EffectiveAlpha(top->parent()) : 1.0f;
  Walk(top, root);
  raster_.Flush();
  return drawn_;
}

bool CanvasDrawer::Project(const Vector3& world, float& x, float& y, float& w) const {
  if (!camera_) {
    x = world.x;
    y = world.y;
    w = 1.0f;
    return std::isfinite(x) && std::isfinite(y);
  }
  Vector4 clip = viewProjection_ * Vector4(world, 1.0f);
  // Rejects points at or behind the camera, and NaN, before the divide.
  if (!(clip.w > 1e-6f)) return false;
  // Maps -1..1 to the viewport: a ratio of 0.5 in a viewport 800 wide starting at 0 lands on 600.
  x = vx_ + (clip.x / clip.w * 0.5f + 0.5f) * vw_;
  y = vy_ + (clip.y / clip.w * 0.5f + 0.5f) * vh_;
  w = clip.w;
  return std::isfinite(x) && std::isfinite(y);
}

UIClipRect CanvasDrawer::ScreenBox(Transform* t, const Vector4& padding) const {
  auto* rt = dynamic_cast<RectTransform*>(t);
  if (!rt) return raster_.full();
  Rect r = rt->rect();
  Matrix4x4 m = rt->localToWorldMatrix();
  Vector3 corners[4] = {{r.xMin() + padding.x, r.yMin() + padding.y, 0.0f},
                        {r.xMin() + padding.x, r.yMax() - padding.w, 0.0f},
                        {r.xMax() - padding.z, r.yMax() - padding.w, 0.0f},
                        {r.xMax() - padding.z, r.yMin() + padding.y, 0.0f}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vector3& c : corners) {
    float x, y, w;
    if (!Project(Vector3(m * Vector4(c, 1.0f)), x, y, w)) return UIClipRect{};
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  // Pixels whose centres are inside.
  auto lo = [](float v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1e8f, 1e8f)); };
  // Edges at 10.2 and 12.7 give 10 and 13, covering pixels 10 to 12 with the upper bound
  // exclusive. The clamp keeps the conversion to int in range.
  return UIClipRect{lo(x0), lo(y0), lo(x1), lo(y1)};
}

void CanvasDrawer::Walk(Transform* t, const Branch& parent) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy() || go->destroyed()) return;
  // A nested canvas that overrides sorting is left out with its whole branch, as it sorts by
  // itself. The test against canvas_ lets the walk enter the canvas being drawn.
  if (Canvas* c = go->GetComponent<Canvas>(); c && c != canvas_ && c->isActiveAndEnabled() && c->overrideSorting())
    return;
  Branch b = parent;
  for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
    if (!g->isActiveAndEnabled()) continue;
    // An ignoring group replaces the gathered alpha: under a parent at 0.5, a group at 0.8 gives
    // 0.8 instead of 0.4.
    b.alpha = g->ignoreParentGroups() ? g->alpha() : b.alpha * g->alpha();
  }
  for (RectMask2D* m : go->GetComponents<RectMask2D>())
    if (m->isActiveAndEnabled()) b.clip = b.clip.Intersect(ScreenBox(t, m->padding()));

  // The first enabled mask counts. Depth is held in a byte, so masks nested beyond 255 are
  // ignored.
  Mask* mask = nullptr;
  for (Mask* m : go->GetComponents<Mask>())
    if (m->MaskEnabled() && b.stencil < 255) {
      mask = m;
      break;
    }

  std::vector<Graphic*> graphics = go->GetComponents<Graphic>();
  Branch inside = b;
  if (mask) {
    // The mask's own graphic is drawn at the outer depth, while the object's other graphics and
    // its children are tested against the new one.
    inside.stencil = static_cast<std::uint8_t>(b.stencil + 1);
    Graphic* mg = mask->graphic();
    for (Graphic* g : graphics) {
      if (!g->isActiveAndEnabled()) continue;
      if (g == mg) {
        DrawGraphic(g, b, UIStencilOp::WriteMask, inside.stencil, mask->showMaskGraphic());
      } else {
        DrawGraphic(g, inside, g->maskable() ? UIStencilOp::Test : UIStencilOp::None, inside.stencil, true);
      }
    }
  } else {
    for (Graphic* g : graphics) {
      if (!g->isActiveAndEnabled()) continue;
      bool masked = b.stencil > 0 && g->maskable();
      DrawGraphic(g, b, masked ? UIStencilOp::Test : UIStencilOp::None, b.stencil, true);
    }
  }
  // The loop runs over a copy, so a change to the child list during the walk can't invalidate it.
  std::vector<Ref<Transform>> kids(t->children().begin(), t->children().end());
  for (const Ref<Transform>& k : kids)
    if (k) Walk(k.get(), inside);
  // Must follow the children, which still test against the mask; left in place, it would let later
  // siblings' masks at the same depth show through this area.
  if (mask && mask->graphic()) DrawGraphic(mask->graphic(), b, UIStencilOp::EraseMask, inside.stencil, false);
}

void CanvasDrawer::DrawGraphic(Graphic* g, const Branch& branch, UIStencilOp op, std::uint8_t ref, bool drawColor) {
  UIClipRect clip = g->maskable() ? branch.clip : raster_.full();
  if (clip.empty()) return;
  const VertexHelper& mesh = g->GetMesh();
  if (mesh.indices().empty()) return;
  Color tint = g->tint();
  float alpha = branch.alpha;
  // Invisible graphics are skipped, but mask writes and erases go ahead so that the stencil stays
  // balanced.
  if (!(alpha > 0.0f) && op != UIStencilOp::WriteMask && op != UIStencilOp::EraseMask) return;
  Matrix4x4 m = g->transform()->localToWorldMatrix();
  scratch_.resize(mesh.vertices().size());
  for (std::size_t i = 0; i < mesh.vertices().size(); ++i) {
    const UIVertex& v = mesh.vertices()[i];
    UIScreenVertex& s = scratch_[i];
    // One vertex that can't be projected drops the whole graphic.
    if (!Project(Vector3(m * Vector4(v.position, 1.0f)), s.x, s.y, s.w)) return;
    s.color = Vector4(v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a * alpha);
    s.uv = v.uv0;
  }
  UIDrawParams p;
  p.clip = clip;
  p.texture = g->mainTexture();
  p.stencil = op;
  p.ref = ref;
  p.drawColor = drawColor;
  p.perspective = camera_ != nullptr;
  raster_.DrawTriangles(scratch_, mesh.indices(), p);
  // Hidden mask graphics and erase passes are not counted.
  if (drawColor && op != UIStencilOp::EraseMask) ++drawn_;
}

}  // namespace engine
