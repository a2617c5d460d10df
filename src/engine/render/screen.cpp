/*
 * Holds one set of screen settings for the whole process and checks changes of size and density.
 * The static accessors share a single ScreenState through State(); a refused value logs an error
 * and leaves the old one in place.
 */
#include "engine/render/screen.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = 460.0f;
  bool fullScreen = true;
  bool safeAreaSet = false;
  Rect safeArea;
};

// The state is built on the first call, so its defaults are ready whichever accessor runs first.
ScreenState& State() {
  static ScreenState s;
  return s;
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
bool Screen::fullScreen() { return State().fullScreen; }

// Both sides can fit while the area doesn't: 16384 x 4096 is exactly 2^26 and passes, 16384 x 4097
// is refused.
bool Screen::IsUsableSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= 16384 && height <= 16384 &&
         static_cast<std::int64_t>(width) * height <= (std::int64_t{1} << 26);
}

bool Screen::SetResolution(int width, int height, bool fullScreen) {
  if (!IsUsableSize(width, height)) {
    Debug::LogError("Screen.SetResolution: " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not a usable screen size");
    return false;
  }
  State().width = width;
  State().height = height;
  State().fullScreen = fullScreen;
  return true;
}

float Screen::dpi() { return State().dpi; }

void Screen::set_dpi(float dpi) {
  if (!std::isfinite(dpi) || dpi < 0.0f) {
    Debug::LogError("Screen.dpi must be a finite value of 0 or more, got " + std::to_string(dpi));
    return;
  }
  State().dpi = dpi;
}

Rect Screen::safeArea() {
  const ScreenState& s = State();
  // Unset, the area follows each change of resolution; once set, it stays as given even when the
  // size changes.
  if (s.safeAreaSet) return s.safeArea;
  return Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::set_safeArea(const Rect& area) {
  State().safeArea = area;
  State().safeAreaSet = true;
}

}  // namespace engine
