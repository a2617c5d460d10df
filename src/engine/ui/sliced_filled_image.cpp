/*
 * Builds a three by three grid of cells over the rectangle, then trims each cell to the span that
 * the fill amount keeps along one axis. Positions and texture coordinates are cut together, so the
 * picture is cropped and not squeezed.
 */
#include "engine/ui/sliced_filled_image.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

SlicedFilledImage::SlicedFilledImage() {
  set_type(Type::Sliced);
  set_fillMethod(FillMethod::Horizontal);
}

void SlicedFilledImage::OnPopulateMesh(VertexHelper& vh) {
  const float amount = fillAmount();
  // Written as a negated comparison so that a NaN amount also draws nothing.
  if (!(amount > 0.0f) || !rectTransform()) return;
  SliceGrid g;
  const Rect r = rectTransform()->rect();
  if (sprite() && BorderFits() && hasBorder()) {
    g = Slices();
  } else {
    Vector2 uvMin = sprite() ? sprite()->uvMin() : Vector2(0.0f), uvMax = sprite() ? sprite()->uvMax() : Vector2(1.0f);
    // The outer columns and rows get zero size, so the size test in the loop drops them and the
    // middle cell covers the whole rectangle.
    g = SliceGrid{{r.xMin(), r.xMin(), r.xMax(), r.xMax()},
                  {r.yMin(), r.yMin(), r.yMax(), r.yMax()},
                  {uvMin.x, uvMin.x, uvMax.x, uvMax.x},
                  {uvMin.y, uvMin.y, uvMax.y, uvMax.y}};
  }
  const bool vertical = fillMethod() == FillMethod::Vertical;
  const bool fromEnd = fillOrigin() == 1;  // right, or top
  const float lo = vertical ? r.yMin() : r.xMin();
  const float hi = vertical ? r.yMax() : r.xMax();
  // The kept span along the fill axis.
  const float keep0 = fromEnd ? hi - (hi - lo) * amount : lo;
  // For a bar from 0 to 200 and an amount of 0.25, the span is 0 to 50 from the start, or 150 to
  // 200 from the end.
  const float keep1 = fromEnd ? hi : lo + (hi - lo) * amount;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (!fillCenter() && x == 1 && y == 1) continue;
      float x0 = g.xs[x], x1 = g.xs[x + 1], y0 = g.ys[y], y1 = g.ys[y + 1];
      float u0 = g.us[x], u1 = g.us[x + 1], v0 = g.vs[y], v1 = g.vs[y + 1];
      if (x1 - x0 <= 0.0f || y1 - y0 <= 0.0f) continue;
      // References, so that the cut below writes back into the coordinates of the chosen axis.
      float& a = vertical ? y0 : x0;
      float& b = vertical ? y1 : x1;
      float& ta = vertical ? v0 : u0;
      float& tb = vertical ? v1 : u1;
      const float ca = std::max(a, keep0), cb = std::min(b, keep1);
      if (cb <= ca) continue;
      // Texture coordinates cut in the same proportion as the cell.
      const float na = ta + (tb - ta) * (ca - a) / (b - a);
      // Both cuts are computed before a, b, ta and tb are overwritten, as each needs the uncut
      // cell. A cell from 40 to 60 with texture 0.2 to 0.8, cut at 50, ends at 0.5.
      const float nb = ta + (tb - ta) * (cb - a) / (b - a);
      a = ca;
      b = cb;
      ta = na;
      tb = nb;
      vh.AddRect(Vector2(x0, y0), Vector2(x1, y1), Vector2(u0, v0), Vector2(u1, v1), color());
    }
}

}  // namespace engine
