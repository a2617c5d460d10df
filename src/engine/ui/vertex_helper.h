// VertexHelper: the mesh a UI graphic builds for itself: vertices with a
// position (local to its rect transform), a colour and a texture coordinate,
// and index triples.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"

namespace engine {

struct UIVertex {
  Vector3 position{0.0f};
  Color color = Color::white();
  Vector2 uv0{0.0f};
};

class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const Vector3& position, const Color& color, const Vector2& uv) {
    vertices_.push_back(UIVertex{position, color, uv});
  }
  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddTriangle(int a, int b, int c) {
    indices_.push_back(static_cast<std::uint32_t>(a));
    indices_.push_back(static_cast<std::uint32_t>(b));
    indices_.push_back(static_cast<std::uint32_t>(c));
  }
  // Four corners in order around the quad (two triangles 0-1-2, 2-3-0).
  void AddQuad(const UIVertex (&quad)[4]) {
    int start = currentVertCount();
    for (const UIVertex& v : quad) AddVert(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
  }
  // An axis-aligned quad from min to max with texture coordinates uvMin..uvMax.
  void AddRect(const Vector2& min, const Vector2& max, const Vector2& uvMin, const Vector2& uvMax,
               const Color& color) {
    UIVertex q[4] = {{Vector3(min.x, min.y, 0.0f), color, Vector2(uvMin.x, uvMin.y)},
                     {Vector3(min.x, max.y, 0.0f), color, Vector2(uvMin.x, uvMax.y)},
                     {Vector3(max.x, max.y, 0.0f), color, Vector2(uvMax.x, uvMax.y)},
                     {Vector3(max.x, min.y, 0.0f), color, Vector2(uvMax.x, uvMin.y)}};
    AddQuad(q);
  }

  std::vector<UIVertex>& vertices() { return vertices_; }
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine
