/*
 * Draws the enabled renderers and lights into CPU buffers, one frame at a time. A frame advances
 * the stamp, decides whether the screen is drawn, gathers the scene once and runs the cameras over
 * it, then raises the overlay event. For a camera, the entries are culled, turned into sorted draw
 * items and queued on a rasterizer borrowed through a Pass. The screen, the stamps and the
 * rasterizers sit in one shared state, so the steps depend on their order: the stamp moves first,
 * and nested passes must end before the outer one.
 */
#include "engine/render/render_pipeline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// Both stamps start at 0, so before the first frame the screen counts as drawn, and reading it
// runs no cameras.
struct PipelineState {
  std::unique_ptr<RenderTexture> screen;
  int stamp = 0;
  Event<> afterCameras;
  std::vector<std::unique_ptr<Rasterizer>> rasterizers;
  // Works as a stack depth: it is also the index of the next free rasterizer.
  int rasterizersInUse = 0;
  bool drawEveryFrame = true;
  bool drawRequested = false;  // the next frame's screen is read
  int screenStamp = 0;         // the frame the screen was last drawn for
  bool drawingOnRead = false;
};

// Kept for the whole run (the screen outlives every world).
PipelineState& State() {
  static PipelineState* s = new PipelineState();
  return *s;
}

// An active render texture wins; only without one is the screen used, which may draw it first.
const Texture* ReadSource() {
  if (RenderTexture* active = RenderTexture::active()) return active;
  return RenderPipeline::screenForReading();
}

// What every camera of a frame shares: the renderers with their geometry and
// the lights.
struct FrameScene {
  struct Entry {
    Renderer* renderer;
    RenderGeometry geometry;
    int layer;
  };
  std::vector<Entry> entries;
  ShaderEnvironment environment;
};

// Asks each renderer for its geometry once, so all cameras of the frame work from the same
// entries. Renderers that are disabled, being destroyed or without a mesh are left out here and
// never get marked visible.
FrameScene CollectScene() {
  FrameScene scene;
  for (Renderer* r : FindObjectsOfType<Renderer>()) {
    if (!r->enabled() || r->beingDestroyed()) continue;
    RenderGeometry g;
    if (!r->GetRenderGeometry(g) || !g.mesh) continue;
    scene.entries.push_back(FrameScene::Entry{r, g, r->gameObject()->layer()});
  }
  Color ambient = RenderSettings::ambientLight();
  scene.environment.ambient = Vector3(ambient.r, ambient.g, ambient.b) * RenderSettings::ambientIntensity();
  for (Light* l : FindObjectsOfType<Light>()) {
    if (!l->isActiveAndEnabled()) continue;
    ShaderLight s;
    switch (l->type()) {
      case LightType::Directional:
        s.type = ShaderLightType::Directional;
        break;
      case LightType::Point:
        s.type = ShaderLightType::Point;
        break;
      case LightType::Spot:
        s.type = ShaderLightType::Spot;
        break;
    }
    s.position = l->transform()->position();
    s.direction = Vec3::Normalized(l->transform()->forward());
    Color c = l->color();
    s.color = Vector3(c.r, c.g, c.b) * l->intensity();
    s.range = l->range();
    // The clamp keeps the half angle under 90 degrees, so its cosine stays positive. A 60 degree
    // spot gives an outer half angle of 30 (cosine 0.866) and an inner one of 24 (0.914): the
    // inner cosine is the larger.
    float half = std::clamp(l->spotAngle(), 0.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
    s.cosOuter = std::cos(half);
    s.cosInner = std::cos(half * 0.8f);
    scene.environment.lights.push_back(s);
  }
  return scene;
}

struct FrustumPlanes {
  Vector4 p[6];
  // The matrix is indexed column first, so a row is picked across the columns. Clip space keeps -w
  // <= x <= w, hence w + x >= 0 and w - x >= 0 give two planes facing inward; y and z work alike.
  explicit FrustumPlanes(const Matrix4x4& m) {
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    p[0] = r3 + r0;
    p[1] = r3 - r0;
    p[2] = r3 + r1;
    p[3] = r3 - r1;
    p[4] = r3 + r2;
    p[5] = r3 - r2;
  }
  // The planes are not normalized, which is fine as only the sign counts and both terms scale
  // together. The test is conservative: a box near a frustum corner may pass while being outside.
  bool Intersects(const Bounds& b) const {
    for (const Vector4& plane : p) {
      Vector3 n(plane);
      // The box's half size along the normal. With n = (1,0,0), w = 1 and a centre at x = -3,
      // extents of 1 give -3 + 1 + 1 = -1, outside; extents of 2 give 0, kept.
      float reach = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
      if (glm::dot(n, b.center) + plane.w + reach < 0.0f) return false;
    }
    return true;
  }
};

struct DrawItem {
  int entry;
  int subMesh;
  Material* material;
  int queue;
  RenderState state;
  int sortingOrder;
  float distance;
  int order;
};

// The queue decides first. Up to GeometryLast nearer items go first and sortingOrder is ignored;
// beyond it sortingOrder leads, then farther items. The final compare on order keeps ties in
// collection order, as std::sort is not stable.
bool DrawBefore(const DrawItem& a, const DrawItem& b) {
  if (a.queue != b.queue) return a.queue < b.queue;
  if (a.queue > RenderQueue::GeometryLast) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.distance != b.distance) return a.distance > b.distance;
  } else if (a.distance != b.distance) {
    return a.distance < b.distance;
  }
  return a.order < b.order;
}

// `drawScreen` false: a camera that draws on the screen only marks what it
// sees (render textures are always drawn).
void RenderCameraWith(Camera* camera, FrameScene& scene, bool drawScreen = true) {
  if (!camera || camera->destroyed() || !camera->CheckProjectionForRender()) return;
  const bool toScreen = !camera->targetTexture();
  RenderTexture* target = camera->targetTexture() ? camera->targetTexture() : RenderPipeline::screen();
  if (!target || !target->Create()) return;
  Rect pr = camera->pixelRect();
  // Edges are truncated, not sizes, so neighbours meet: on a width of 101 split at 50.5, one
  // camera ends at 50 and the other starts at 50.
  PixelRect viewport{static_cast<int>(pr.x), static_cast<int>(pr.y), static_cast<int>(pr.x + pr.width),
                     static_cast<int>(pr.y + pr.height)};
  if (viewport.empty()) return;

  // Raised before the matrix is read, so a handler can still move the camera; target and viewport
  // are already fixed by then.
  if (!toScreen || drawScreen) Camera::onPreRender().Raise(camera);
  const Matrix4x4 viewProjection = camera->viewProjectionMatrix();
  const FrustumPlanes frustum(viewProjection);
  Transform* ct = camera->transform();
  const Vector3 cameraPosition = ct->position();
  const Vector3 cameraForward = ct->forward();
  const bool ortho = camera->orthographic();
  ShaderEnvironment env = scene.environment;
  env.cameraPosition = cameraPosition;
  const int stamp = RenderPipeline::frameStamp();
  const unsigned mask = static_cast<unsigned>(camera->cullingMask());

  std::vector<DrawItem> items;
  for (std::size_t e = 0; e < scene.entries.size(); ++e) {
    FrameScene::Entry& entry = scene.entries[e];
    Renderer* r = entry.renderer;
    if (!r || r->destroyed()) continue;
    // The range check keeps the shift within the mask's 32 bits, and the unsigned mask makes layer
    // 31 work like the others.
    if (entry.layer < 0 || entry.layer > 31 || !((mask >> entry.layer) & 1u)) continue;
    const Bounds& wb = entry.geometry.worldBounds;
    if (!frustum.Intersects(wb)) continue;
    // Comes before the submesh and material checks, so a renderer inside the frustum counts as
    // visible even if it ends up drawing nothing.
    r->MarkVisible(stamp);
    const int subMeshes = static_cast<int>(entry.geometry.mesh->subMeshes.size());
    if (subMeshes == 0) continue;
    // Only used to compare items of this camera, so the squared distance does and no root is
    // taken.
    float distance = ortho ? glm::dot(wb.center - cameraPosition, cameraForward)
                           : Vec3::SqrMagnitude(wb.center - cameraPosition);
    const auto& slots = r->materialSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
      Material* m = slots[i].get();
      if (!m || !m->shader()) continue;
      DrawItem item;
      item.entry = static_cast<int>(e);
      // Slots beyond the last submesh draw that submesh again: three materials on two submeshes
      // use 0, 1, 1. Submeshes without a slot are not drawn.
      item.subMesh = std::min(static_cast<int>(i), subMeshes - 1);
      item.material = m;
      item.queue = m->renderQueue();
      item.state = m->renderState();
      item.sortingOrder = r->sortingOrder();
      item.distance = distance;
      item.order = static_cast<int>(items.size());
      items.push_back(item);
    }
  }
  if (toScreen && !drawScreen) return;
  std::sort(items.begin(), items.end(), DrawBefore);

  RenderPipeline::Pass pass(target, viewport, viewProjection);
  if (!pass.ok()) return;
  Rasterizer& raster = pass.rasterizer();
  switch (camera->clearFlags()) {
    // A skybox camera is cleared to its plain background colour, like SolidColor.
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
      Color bg = camera->backgroundColor();
      raster.ClearColor(Color32(bg));
      raster.ClearDepth();
      break;
    }
    case CameraClearFlags::Depth:
      raster.ClearDepth();
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  // A shader is bound once per material and main texture for this camera; items sharing both reuse
  // the bound pass.
  struct PassKey {
    const Material* material;
    const Texture* texture;
    bool operator==(const PassKey&) const = default;
  };
  struct PassKeyHash {
    std::size_t operator()(const PassKey& k) const {
      return std::hash<const void*>()(k.material) * 31u + std::hash<const void*>()(k.texture);
    }
  };
  std::unordered_map<PassKey, std::unique_ptr<ShaderPass>, PassKeyHash> passes;
  // Index of each entry's vertices in the rasterizer, -1 until its first item is drawn, so an
  // entry with several materials is transformed once.
  std::vector<int> batchOf(scene.entries.size(), -1);
  for (const DrawItem& item : items) {
    const FrameScene::Entry& entry = scene.entries[static_cast<std::size_t>(item.entry)];
    const MeshData& mesh = *entry.geometry.mesh;
    int& batch = batchOf[static_cast<std::size_t>(item.entry)];
    if (batch < 0) batch = raster.AddVertices(MeshVertices(mesh, entry.geometry.localToWorld));
    auto& bound = passes[PassKey{item.material, entry.geometry.mainTexture}];
    if (!bound) {
      env.mainTexture = entry.geometry.mainTexture;
      bound = item.material->shader()->Bind(*item.material, env);
    }
    // A failed Bind leaves the map slot empty: this item is skipped and the next one with the same
    // key tries again.
    if (!bound) continue;
    raster.AddTriangles(batch, mesh.subMeshes[static_cast<std::size_t>(item.subMesh)], bound.get(), item.state);
  }
  // The triangles were queued with raw pointers into `passes`, which is destroyed before `pass`,
  // so they are drawn here and not left to the destructor. Post-render handlers then find the
  // finished picture.
  pass.Finish();
  Camera::onPostRender().Raise(camera);
}

}  // namespace

void RenderPipeline::Install() {
  World::Get().onRender.Add(&RenderPipeline::RenderFrame);
  Texture::SetReadPixelsSource(&ReadSource);
}

RenderTexture* RenderPipeline::screen() {
  PipelineState& s = State();
  if (!s.screen) {
    s.screen = std::make_unique<RenderTexture>(Screen::width(), Screen::height(), 24);
    s.screen->set_name("Screen");
  }
  // Release has to come first, since the setters refuse a created texture. The old picture is
  // lost, but the RenderTexture object and pointers to it stay the same.
  if (s.screen->width() != Screen::width() || s.screen->height() != Screen::height()) {
    s.screen->Release();
    s.screen->set_width(Screen::width());
    s.screen->set_height(Screen::height());
  }
  if (!s.screen->IsCreated() && s.screen->Create()) {
    // A screen nothing has drawn on yet reads as opaque black.
    for (Color32& c : s.screen->colorBuffer()) c = Color32(0, 0, 0, 255);
  }
  return s.screen.get();
}

int RenderPipeline::frameStamp() { return State().stamp; }

Event<>& RenderPipeline::onAfterCameras() { return State().afterCameras; }

namespace {

// Whether `camera` clears all of the screen's colour and depth.
bool ClearsWholeScreen(Camera* camera, const RenderTexture* screen) {
  // A camera without a valid projection must not count: the cameras before it would be skipped for
  // a clear that never comes.
  if (camera->targetTexture() || !camera->HasValidProjection()) return false;
  const CameraClearFlags flags = camera->clearFlags();
  if (flags != CameraClearFlags::SolidColor && flags != CameraClearFlags::Skybox) return false;
  Rect r = camera->pixelRect();
  return r.x <= 0.0f && r.y <= 0.0f && r.x + r.width >= static_cast<float>(screen->width()) &&
         r.y + r.height >= static_cast<float>(screen->height());
}

// The screen's part of a frame. What a camera that clears the whole screen
// wipes is not drawn: the frame's own clear (black) and the screen cameras
// before it, which only mark what they see. Then the cameras (all of them
// when `everything`, else only those that draw on the screen), then the
// overlays.
void DrawFrame(bool drawScreen, bool everything) {
  PipelineState& s = State();
  RenderTexture* scr = RenderPipeline::screen();
  std::vector<Camera*> cameras = Camera::allCameras();
  // Ends up at the last camera that clears everything. If cameras 0 and 2 of four do, 0 and 1 only
  // mark what they see and 2 and 3 draw.
  std::size_t firstShown = 0;  // the first screen camera whose picture shows
  bool cleared = false;
  for (std::size_t i = 0; i < cameras.size(); ++i)
    if (ClearsWholeScreen(cameras[i], scr)) {
      firstShown = i;
      cleared = true;
    }
  if (drawScreen && !cleared) {
    RenderPipeline::Pass clear(scr, PixelRect{0, 0, scr->width(), scr->height()}, Mat4::Identity());
    if (clear.ok()) {
      clear.rasterizer().ClearColor(Color32(0, 0, 0, 255));
      clear.rasterizer().ClearDepth();
      clear.Finish();
    }
  }
  // Set before the cameras and overlays run, so they see the screen as drawn and a read from a
  // handler does not start another draw.
  if (drawScreen) s.screenStamp = s.stamp;
  FrameScene scene = CollectScene();
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    Camera* camera = cameras[i];
    if (everything || !camera->targetTexture()) RenderCameraWith(camera, scene, drawScreen && i >= firstShown);
  }
  // Also raised by a draw on read, so one frame can raise it twice: first with the screen undrawn,
  // then with it drawn.
  s.afterCameras.Raise();
}

}  // namespace

void RenderPipeline::RenderFrame() {
  PipelineState& s = State();
  ++s.stamp;
  const bool drawScreen = s.drawEveryFrame || s.drawRequested;
  // Cleared before drawing, so a request made by a handler during this frame holds for the next.
  s.drawRequested = false;
  DrawFrame(drawScreen, true);
}

void RenderPipeline::set_drawScreenEveryFrame(bool every) { State().drawEveryFrame = every; }

bool RenderPipeline::drawScreenEveryFrame() { return State().drawEveryFrame; }

void RenderPipeline::DrawScreenNextFrame() { State().drawRequested = true; }

bool RenderPipeline::screenDrawnThisFrame() {
  PipelineState& s = State();
  return s.screenStamp == s.stamp || s.drawingOnRead;
}

RenderTexture* RenderPipeline::screenForReading() {
  PipelineState& s = State();
  // With stamp 7 and screenStamp 5 this draws once and later reads in frame 7 find equal stamps.
  // Inside a draw on read, or while a pass is open, the buffer is returned as it is.
  if (s.screenStamp != s.stamp && !s.drawingOnRead && s.rasterizersInUse == 0) {
    // The last frame left the screen undrawn: draw it now, as it stands.
    s.drawingOnRead = true;
    DrawFrame(true, false);
    s.drawingOnRead = false;
  }
  return screen();
}

// Leaves both stamps alone: what it sees is marked for the current frame, and an undrawn screen is
// still drawn in full when read.
void RenderPipeline::RenderCamera(Camera* camera) {
  Install();
  FrameScene scene = CollectScene();
  RenderCameraWith(camera, scene);
}

RenderPipeline::Pass::Pass(RenderTexture* target, const PixelRect& viewport, const Matrix4x4& viewProjection) {
  target_ = target ? target : RenderPipeline::screen();
  if (!target_ || !target_->Create()) return;
  PipelineState& s = State();
  // Grows only when passes nest deeper than before. The vector holds pointers, so a rasterizer
  // already handed out stays put.
  if (static_cast<std::size_t>(s.rasterizersInUse) == s.rasterizers.size())
    s.rasterizers.push_back(std::make_unique<Rasterizer>());
  rasterizer_ = s.rasterizers[static_cast<std::size_t>(s.rasterizersInUse++)].get();
  RasterTarget t;
  // Raw pointers into the target's buffers: it must not be released or resized until the pass has
  // finished.
  t.color = target_->colorBuffer().data();
  t.depth = target_->depthBuffer().data();
  t.width = target_->width();
  t.height = target_->height();
  rasterizer_->Begin(t, viewport, viewProjection);
  ok_ = true;
}

void RenderPipeline::Pass::Finish() {
  if (!ok_ || finished_) return;
  finished_ = true;
  rasterizer_->Finish();
  target_->MarkChanged();
}

// Draws what the caller did not finish, then gives back the top rasterizer. Only the count drops,
// so passes must end in reverse order of their start; a failed pass took none.
RenderPipeline::Pass::~Pass() {
  if (!ok_) return;
  Finish();
  --State().rasterizersInUse;
}

}  // namespace engine
