/*
 * Hands a texture and its uv window to the quad that the Graphic base draws; both setters mark the
 * vertices dirty so the mesh is built again.
 */
#include "engine/ui/raw_image.h"

#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {

void RawImage::set_texture(Texture* t) {
  texture_ = t;
  SetVerticesDirty();
}

void RawImage::set_uvRect(const Rect& r) {
  uvRect_ = r;
  SetVerticesDirty();
}

Texture* RawImage::mainTexture() const {
  if (Texture* t = texture_.get()) return t;
  return Graphic::mainTexture();
}

void RawImage::SetNativeSize() {
  Texture* t = texture_.get();
  RectTransform* rt = rectTransform();
  if (!t || !rt) return;
  // Collapsing the anchors makes sizeDelta the whole size: a 256x128 texture with a uv width of
  // 0.5 and height of 1 gives 128x128.
  rt->set_anchorMax(rt->anchorMin());
  rt->set_sizeDelta(Vector2(std::round(static_cast<float>(t->width()) * uvRect_.width),
                            std::round(static_cast<float>(t->height()) * uvRect_.height)));
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  vh.AddRect(r.min(), r.max(), Vector2(uvRect_.xMin(), uvRect_.yMin()), Vector2(uvRect_.xMax(), uvRect_.yMax()),
             color_);
}

}  // namespace engine
