// Screen: the size of the screen buffer the cameras draw into, in pixels, and
// its density. Headless runs set it from the command line; the default is a
// phone shape, 1125 x 2436.
#pragma once

#include "engine/core/math/rect.h"

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1125;
  static constexpr int kDefaultHeight = 2436;

  static int width();
  static int height();
  // A size below 1 or above 16384 a side (or 64 Mpixels) is refused with an error.
  static bool SetResolution(int width, int height, bool fullScreen = true);
  // The limits SetResolution applies (the command line checks the same).
  static bool IsUsableSize(int width, int height);
  // Dots per inch (default 460, a phone's); 0 means unknown.
  static float dpi();
  static void set_dpi(float dpi);
  // The part of the screen free of notches and rounded corners; the whole
  // screen unless set.
  static Rect safeArea();
  static void set_safeArea(const Rect& area);
  static bool fullScreen();
};

}  // namespace engine
