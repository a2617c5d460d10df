/*
 * Keeps the CPU colour and depth buffers of render textures, a pool of temporary ones and the
 * active read target. Buffers appear on first use through Create and go with Release; the size can
 * change only in between. Temporaries are matched by exact size, depth and format, and stale ones
 * are swept out whenever one is requested or given back.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/image_codec.h"
#include "engine/render/render_pipeline.h"

namespace engine {
namespace {

// Holds the values asked for, which are the pool's key even if the texture's own depth is changed
// later. releasedFrame means something only while inUse is false.
struct Temporary {
  Ref<RenderTexture> texture;
  int width, height, depth;
  RenderTextureFormat format;
  bool inUse;
  int releasedFrame;
};

std::vector<Temporary>& Temporaries() {
  static std::vector<Temporary> list;
  return list;
}

Ref<RenderTexture>& ActiveSlot() {
  static Ref<RenderTexture> active;
  return active;
}

// Free temporaries left unused this many frames are destroyed.
constexpr int kTemporaryFrames = 15;

void DropStaleTemporaries() {
  auto& list = Temporaries();
  const int now = Time::frameCount();
  // Released at frame 100, a texture survives a sweep at 115 and is destroyed by one at 116.
  // Destroying empties the Ref, which the erase below relies on.
  for (auto& t : list)
    if (t.texture && !t.inUse && now - t.releasedFrame > kTemporaryFrames) Object::DestroyImmediate(t.texture.get());
  std::erase_if(list, [](const Temporary& t) { return !t.texture; });
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
  width_ = width;
  height_ = height;
  set_wrapMode(TextureWrapMode::Clamp);
  RenderPipeline::Install();
}

// The buffers are not copied: the new texture starts uncreated and gets blank ones on first use.
RenderTexture::RenderTexture(const RenderTexture& other)
    : Texture(other), depth_(other.depth_), format_(other.format_) {}

std::string RenderTexture::Describe() const {
  if (name().empty()) return "RenderTexture #" + std::to_string(GetInstanceID());
  return "RenderTexture '" + name() + "'";
}

void RenderTexture::set_width(int width) {
  if (created_) {
    Debug::LogError(Describe() + ": the size of a created render texture can't change; Release it first");
    return;
  }
  width_ = width;
  // A new size deserves a new try, so Create is no longer held back by the earlier failure.
  failed_ = false;
}

void RenderTexture::set_height(int height) {
  if (created_) {
    Debug::LogError(Describe() + ": the size of a created render texture can't change; Release it first");
    return;
  }
  height_ = height;
  failed_ = false;
}

bool RenderTexture::Create() {
  if (created_) return true;
  if (failed_) return false;
  // The product is taken in 64 bits, as two large sides can overflow an int. A failure is
  // remembered, so the error is logged once and not on each use.
  if (width_ <= 0 || height_ <= 0 || width_ > kMaxImageSide || height_ > kMaxImageSide ||
      static_cast<std::int64_t>(width_) * height_ > kMaxImagePixels) {
    Debug::LogError(Describe() + ": size " + std::to_string(width_) + "x" + std::to_string(height_) +
                    " can't hold pixels");
    failed_ = true;
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  color_.assign(n, Color32(0, 0, 0, 0));
  depthBuffer_.assign(n, 1.0f);
  created_ = true;
  Touch();
  return true;
}

void RenderTexture::Release() {
  // clear alone would keep the memory allocated; shrink_to_fit asks for it back.
  color_.clear();
  color_.shrink_to_fit();
  depthBuffer_.clear();
  depthBuffer_.shrink_to_fit();
  created_ = false;
  failed_ = false;
}

// Unlike colorBuffer, this does not make the buffers, so it is empty until Create.
std::span<const Color32> RenderTexture::texels() const { return color_; }

std::span<Color32> RenderTexture::colorBuffer() {
  Create();
  return color_;
}

std::span<float> RenderTexture::depthBuffer() {
  Create();
  return depthBuffer_;
}

RenderTexture* RenderTexture::active() { return ActiveSlot().get(); }

void RenderTexture::set_active(RenderTexture* texture) {
  RenderPipeline::Install();
  if (texture) texture->Create();
  ActiveSlot() = texture;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
  DropStaleTemporaries();
  for (auto& t : Temporaries())
    if (t.texture && !t.inUse && t.width == width && t.height == height && t.depth == depth && t.format == format) {
      // A reused texture keeps its old pixels; only a new one starts cleared.
      t.inUse = true;
      return t.texture.get();
    }
  RenderTexture* rt = World::Get().CreateAsset<RenderTexture>(width, height, depth, format);
  rt->set_name("TempBuffer " + std::to_string(width) + "x" + std::to_string(height));
  if (!rt->Create()) {
    Object::DestroyImmediate(rt);
    return nullptr;
  }
  Temporaries().push_back(Temporary{rt, width, height, depth, format, true, 0});
  return rt;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture) return;
  for (auto& t : Temporaries())
    if (t.texture.get() == texture) {
      if (!t.inUse) Debug::LogError(texture->Describe() + ": released twice as a temporary");
      t.inUse = false;
      t.releasedFrame = Time::frameCount();
      // Reads go back to the screen, not to a texture the pool may hand to someone else.
      if (active() == texture) set_active(nullptr);
      // The texture just released has age 0 and survives. The sweep can erase list elements, so
      // `t` and the loop must not be used after it.
      DropStaleTemporaries();
      return;
    }
  Debug::LogError(texture->Describe() + ": ReleaseTemporary of a render texture that is not a temporary");
}

}  // namespace engine
