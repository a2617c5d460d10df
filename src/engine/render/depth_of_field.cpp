/*
 * Turns the frame's depth into a blur radius for each pixel and averages colours over boxes of
 * those radii. OnRenderImage settles the focus once per frame through CurrentFocusDistance, gets
 * the radii from BlurRadiusAt, then blurs rows and columns and writes back the pixels whose radius
 * is above 0. BlurRadius runs the same formula for outside callers, but with focusDistance even
 * while focusTarget is set. The flag that limits the error to one report is the state kept between
 * frames.
 */
#include "engine/render/depth_of_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace engine {

float DepthOfField::CurrentFocusDistance(const Camera& camera) const {
  if (Transform* t = focusTarget.get()) {
    Transform* ct = camera.transform();
    // Depth along the view, not straight-line distance: a target 3 units to the side and 4 ahead
    // gives 4, not 5. A target behind the camera gives a negative focus, which OnRenderImage
    // refuses.
    return glm::dot(t->position() - ct->position(), ct->forward());
  }
  return focusDistance;
}

float DepthOfField::BlurRadius(float distance, int height) const { return BlurRadiusAt(distance, focusDistance, height); }

float DepthOfField::BlurRadiusAt(float distance, float focus, int height) const {
  if (!std::isfinite(distance) || height <= 0) return 0.0f;
  const float mm = 1000.0f / (unitsPerMeter > 0.0f ? unitsPerMeter : 1.0f);
  const float s = focus * mm;
  const float d = distance * mm;
  const float f = focalLength;
  // Keeps both divisors below, s - f and d, above zero; a focus at or inside the focal length
  // gives no blur.
  if (!(s > f) || !(d > 0.0f) || !(aperture > 0.0f)) return 0.0f;
  const float coc = (f * f / (aperture * (s - f))) * std::fabs(d - s) / d;  // mm on the sensor
  // With the default lens, focus 10 and distance 20, coc is 2500 / (5.6 * 9950) * 0.5, about
  // 0.0224 mm. At height 1080 that is 1.01 pixels across, a radius of 0.505, which OnRenderImage
  // rounds to 1.
  const float pixels = coc / 24.0f * static_cast<float>(height);
  return std::min(pixels * 0.5f, std::max(maxBlurRadius, 0.0f));
}

void DepthOfField::OnRenderImage(ImageEffectFrame& frame) {
  if (!frame.depth || !frame.camera) return;
  const int w = frame.width(), h = frame.height();
  const float focus = CurrentFocusDistance(*frame.camera);
  const bool sane = std::isfinite(focus) && std::isfinite(aperture) && aperture > 0.0f && std::isfinite(focalLength) &&
                    focalLength > 0.0f && focus * 1000.0f / (unitsPerMeter > 0.0f ? unitsPerMeter : 1.0f) > focalLength;
  if (!sane) {
    if (!reported_) {
      reported_ = true;
      Debug::LogError("DepthOfField '" + (gameObject() ? gameObject()->name() : name()) +
                      "': the focus must lie beyond the focal length and the aperture above 0; no blur");
    }
    return;
  }
  // Blur radius per pixel, in whole pixels; 0 keeps the pixel as it is.
  std::vector<int> radius(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  bool any = false;
  for (std::size_t i = 0; i < radius.size(); ++i) {
    radius[i] = static_cast<int>(std::lround(BlurRadiusAt((*frame.depth)[i], focus, h)));
    any = any || radius[i] > 0;
  }
  if (!any) return;
  // Two passes of a box of each pixel's own radius (rows, then columns),
  // with running sums so a pass costs the same whatever the radius.
  std::vector<Vector4> a(radius.size()), b(radius.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color32 c = frame.At(x, y);
      a[static_cast<std::size_t>(y) * w + x] = Vector4(c.r, c.g, c.b, c.a);
    }
  // sums[i] is the total of a line's first i pixels, hence one entry more than the longest line.
  std::vector<Vector4> sums(static_cast<std::size_t>(std::max(w, h)) + 1);
  auto pass = [&](const std::vector<Vector4>& in, std::vector<Vector4>& out, bool rows) {
    const int lines = rows ? h : w, len = rows ? w : h;
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) { return rows ? static_cast<std::size_t>(l) * w + i : static_cast<std::size_t>(i) * w + l; };
      sums[0] = Vector4(0.0f);
      for (int i = 0; i < len; ++i) sums[static_cast<std::size_t>(i) + 1] = sums[static_cast<std::size_t>(i)] + in[at(i)];
      for (int i = 0; i < len; ++i) {
        int r = radius[at(i)];
        if (r <= 0) {
          out[at(i)] = in[at(i)];
          continue;
        }
        // The box is cut at the image edge and divided by what is left, so borders do not darken:
        // i = 1 with r = 3 covers 0..4 and divides by 5.
        int lo = std::max(0, i - r), hi = std::min(len - 1, i + r);
        out[at(i)] = (sums[static_cast<std::size_t>(hi) + 1] - sums[static_cast<std::size_t>(lo)]) /
                     static_cast<float>(hi - lo + 1);
      }
    }
  };
  pass(a, b, true);
  pass(b, a, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (radius[static_cast<std::size_t>(y) * w + x] <= 0) continue;
      const Vector4& v = a[static_cast<std::size_t>(y) * w + x];
      frame.At(x, y) = Color32(static_cast<std::uint8_t>(std::lround(std::clamp(v.x, 0.0f, 255.0f))),
                               static_cast<std::uint8_t>(std::lround(std::clamp(v.y, 0.0f, 255.0f))),
                               static_cast<std::uint8_t>(std::lround(std::clamp(v.z, 0.0f, 255.0f))),
                               static_cast<std::uint8_t>(std::lround(std::clamp(v.w, 0.0f, 255.0f))));
    }
}

}  // namespace engine
