/*
 * Runs after a camera has rendered: AfterCamera gathers the enabled effects on its object, turns
 * the target's depth buffer into view distances when the camera or an effect asks, and passes one
 * shared frame to the effects in turn. The distances stay in the list behind Kept, one entry per
 * camera, which LastDepth searches later. Install must have run first, since it is what ties
 * AfterCamera to Camera::onPostRender.
 */
#include "engine/render/image_effect.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_texture.h"

namespace engine {
namespace {

struct KeptDepth {
  Ref<Camera> camera;
  std::vector<float> depth;
};

std::vector<KeptDepth>& Kept() {
  static auto* kept = new std::vector<KeptDepth>();
  return *kept;
}

// The depth buffer (0 near, 1 far, after the projection) as distances along
// the view, for the camera's projection.
void LinearDepth(const Camera& camera, std::span<const float> buffer, int stride, const PixelRect& vp,
                 std::vector<float>& out) {
  const Matrix4x4 p = camera.projectionMatrix();
  const bool perspective = p[2][3] != 0.0f;
  const float a = p[2][2], b = p[3][2];
  const int w = vp.x1 - vp.x0, h = vp.y1 - vp.y0;
  out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), std::numeric_limits<float>::infinity());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float d = buffer[static_cast<std::size_t>(vp.y0 + y) * static_cast<std::size_t>(stride) +
                       static_cast<std::size_t>(vp.x0 + x)];
      if (!(d < 1.0f)) continue;  // cleared: nothing there
      float ndc = d * 2.0f - 1.0f;
      // With ndc = -a + b / eye for perspective and b - a * eye otherwise, this solves for eye.
      // Near 1 and far 3 give a = -2 and b = -3 in perspective, so d = 0.75 is ndc 0.5 and eye is
      // -3 / -1.5 = 2.
      float eye = perspective ? b / (ndc + a) : -(ndc - b) / a;
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = eye;
    }
}

void AfterCamera(Camera* camera) {
  if (!camera || camera->destroyed() || !camera->gameObject()) return;
  std::vector<ImageEffect*> effects;
  bool depth = camera->depthTextureMode() == DepthTextureMode::Depth;
  for (const auto& c : camera->gameObject()->components()) {
    auto* e = dynamic_cast<ImageEffect*>(c.get());
    if (e && e->isActiveAndEnabled()) {
      effects.push_back(e);
      depth = depth || e->needsDepth();
    }
  }
  auto& kept = Kept();
  // Swept before the early return below, so that entries of cameras that are gone are dropped even
  // when this one has no effects.
  std::erase_if(kept, [](const KeptDepth& k) { return !k.camera; });
  if (effects.empty() && !depth) return;
  RenderTexture* target = camera->targetTexture() ? camera->targetTexture() : RenderPipeline::screen();
  if (!target || !target->IsCreated()) return;
  Rect pr = camera->pixelRect();
  PixelRect vp{static_cast<int>(pr.x), static_cast<int>(pr.y), static_cast<int>(pr.x + pr.width),
               static_cast<int>(pr.y + pr.height)};
  // The camera's rectangle may reach past the target, and LinearDepth indexes the buffer without
  // checks of its own.
  vp.x0 = std::max(vp.x0, 0);
  vp.y0 = std::max(vp.y0, 0);
  vp.x1 = std::min(vp.x1, target->width());
  vp.y1 = std::min(vp.y1, target->height());
  if (vp.empty()) return;
  std::vector<float>* linear = nullptr;
  if (depth) {
    auto it = std::find_if(kept.begin(), kept.end(), [&](const KeptDepth& k) { return k.camera.get() == camera; });
    if (it == kept.end()) {
      kept.push_back(KeptDepth{camera, {}});
      it = kept.end() - 1;
    }
    LinearDepth(*camera, target->depthBuffer(), target->width(), vp, it->depth);
    // Taken only after any push_back, which may move the entries.
    linear = &it->depth;
  }
  ImageEffectFrame frame;
  frame.camera = camera;
  frame.target = target;
  frame.viewport = vp;
  frame.stride = target->width();
  frame.color = target->colorBuffer();
  frame.depth = linear;
  for (ImageEffect* e : effects) e->OnRenderImage(frame);
  target->MarkChanged();
}

}  // namespace

// OnEnable calls this for each effect, so the flag keeps AfterCamera from being added twice and
// the effects from running twice per render.
void ImageEffect::Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Camera::onPostRender().Add(&AfterCamera);
}

const std::vector<float>& ImageEffect::LastDepth(const Camera* camera) {
  static const std::vector<float> none;
  for (const KeptDepth& k : Kept())
    if (k.camera.get() == camera) return k.depth;
  return none;
}

}  // namespace engine
