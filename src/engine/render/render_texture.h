// RenderTexture: a colour buffer (RGBA8, row 0 at the bottom) with a depth
// buffer that cameras draw into and materials sample. Temporary ones are
// pooled; the active one is what Texture2D::ReadPixels reads.
#pragma once

#include <span>
#include <vector>

#include "engine/data/texture.h"

namespace engine {

enum class RenderTextureFormat { ARGB32, Default, RGBA32 };

class RenderTexture : public Texture {
 public:
  static constexpr const char* kTypeName = "RenderTexture";
  const char* TypeName() const override { return kTypeName; }

  // `depth` is the depth-buffer precision asked for (0, 16, 24 or 32 bits);
  // the CPU buffer is always a float per pixel. The buffers are made on the
  // first use (or Create). A bad size logs an error when the buffers are made.
  RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32);
  RenderTexture(const RenderTexture& other);

  int depth() const { return depth_; }
  void set_depth(int bits) { depth_ = bits; }
  RenderTextureFormat format() const { return format_; }
  // The size can change only while the buffers are not made.
  void set_width(int width);
  void set_height(int height);
  int antiAliasing() const { return 1; }
  void set_antiAliasing(int) {}

  // Makes the buffers (cleared to transparent black and far depth); false
  // with an error for a bad size.
  bool Create();
  void Release();
  bool IsCreated() const { return created_; }
  void DiscardContents() {}

  std::span<const Color32> texels() const override;
  // The buffers, made on demand (empty for a bad size).
  std::span<Color32> colorBuffer();
  std::span<float> depthBuffer();
  // Marks the colour buffer as changed (after drawing into it).
  void MarkChanged() { Touch(); }

  // The target ReadPixels reads and Blit leaves behind; null is the screen.
  static RenderTexture* active();
  static void set_active(RenderTexture* texture);

  // A render texture of this size and depth from the pool of temporaries
  // (a new one when none is free). Give it back with ReleaseTemporary; free
  // ones unused for a few frames are destroyed.
  static RenderTexture* GetTemporary(int width, int height, int depth = 0,
                                     RenderTextureFormat format = RenderTextureFormat::ARGB32);
  static void ReleaseTemporary(RenderTexture* texture);

 private:
  std::string Describe() const;

  int depth_ = 24;
  RenderTextureFormat format_ = RenderTextureFormat::ARGB32;
  bool created_ = false;
  bool failed_ = false;
  std::vector<Color32> color_;
  std::vector<float> depthBuffer_;
};

}  // namespace engine
