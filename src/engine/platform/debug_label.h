// DebugLabel: immediate-mode text over the whole screen (frame-rate labels and
// other debug overlays). A label asked for during a frame is drawn on top of
// that frame's picture, UI included, and forgotten.
#pragma once

#include <string>

#include "engine/core/math/color.h"
#include "engine/core/math/rect.h"

namespace engine {

class DebugLabel {
 public:
  struct Style {
    int fontSize = 28;  // pixels
    Color color = Color::white();
    bool richText = true;
  };
  // `rect` in screen pixels with the origin at the top left, as in GUI code.
  static void Draw(const Rect& rect, std::string text, const Style& style);
  static void Draw(const Rect& rect, std::string text) { Draw(rect, std::move(text), Style{}); }
  // Labels waiting for this frame's picture.
  static int pending();
};

}  // namespace engine
