/*
 * Turns the screen buffer's pixels into PNG bytes and writes them to a file. Capture takes an
 * empty result from EncodeScreenPNG as failure and stops before it touches the file, so an earlier
 * screenshot at that path survives.
 */
#include "engine/render/screenshots.h"

#include <cstring>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/atomic_file.h"
#include "engine/data/image_codec.h"
#include "engine/render/render_pipeline.h"

namespace engine {

std::vector<std::uint8_t> Screenshots::EncodeScreenPNG() {
  RenderTexture* screen = RenderPipeline::screenForReading();
  std::span<const Color32> texels = screen->texels();
  if (texels.empty()) {
    Debug::LogError("Screenshot: the screen buffer holds no pixels");
    return {};
  }
  ImageData image;
  image.width = screen->width();
  image.height = screen->height();
  // Four bytes per texel: the memcpy below relies on Color32 being four packed bytes in the
  // channel order that rgba expects.
  image.rgba.resize(texels.size() * 4);
  std::memcpy(image.rgba.data(), texels.data(), image.rgba.size());
  return EncodePNG(image);
}

bool Screenshots::Capture(const std::string& path) {
  std::vector<std::uint8_t> png = EncodeScreenPNG();
  if (png.empty()) return false;
  std::string error;
  std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  if (!ReplaceFileAtomically(path, bytes, "", nullptr, &error)) {
    Debug::LogError("Screenshot '" + path + "' could not be written: " + error);
    return false;
  }
  return true;
}

}  // namespace engine
