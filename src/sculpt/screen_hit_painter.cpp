#include "sculpt/screen_hit_painter.h"

#include "sculpt/ui_utils.h"

void ScreenHitPainter::Awake() {
  // New fingers ask the game's UI hit test whether they start over the UI.
  engine::PaintInputManager::SetOverUiTest([](const engine::Vector2& p) { return UIUtils::HitsUI(p); });
}
