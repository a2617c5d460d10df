// TexelMap: where each texel of a paint texture lies on a mesh. Every
// triangle is rasterised in texture space at texel centres; the texels it
// covers get the object-space point there, then the map is grown a few
// texels past the edges of each UV island so seams don't show. The mapped
// texels sit in a uniform 3D grid sized to their density, so a sphere visits
// only the texels near it, whatever the texture's size.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/math/vector.h"
#include "engine/data/mesh_data.h"

namespace engine {

class TexelMap {
 public:
  // Texels within this many texels of a triangle's edge are mapped too.
  static constexpr int kDilation = 3;

  struct Texel {
    Vector3 position{0.0f};  // object space
    std::uint32_t index = 0;  // x + width * y
  };

  // Builds the map of `mesh` (first UV set) for a width x height texture.
  // False (map left empty) when the mesh has no UVs or triangles or the size
  // is not positive; `problem` then says why.
  bool Build(const MeshData& mesh, int width, int height, std::string* problem = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return texels_.empty(); }
  std::size_t mappedCount() const { return texels_.size(); }
  // Whether texel (x, y) is mapped, and where (object space).
  bool Lookup(int x, int y, Vector3* position = nullptr) const;

  // Calls `visit(texel)` for every mapped texel whose cell meets the box
  // [centre - radius, centre + radius] (object space). Callers test the
  // exact distance themselves.
  template <class F>
  void ForEachNear(const Vector3& centre, float radius, F&& visit) const {
    if (texels_.empty()) return;
    const Vector3 lo = (centre - Vector3(radius) - origin_) * invCell_;
    const Vector3 hi = (centre + Vector3(radius) - origin_) * invCell_;
    int x0 = ClampCell(lo.x, dims_[0]), x1 = ClampCell(hi.x, dims_[0]);
    int y0 = ClampCell(lo.y, dims_[1]), y1 = ClampCell(hi.y, dims_[1]);
    int z0 = ClampCell(lo.z, dims_[2]), z1 = ClampCell(hi.z, dims_[2]);
    if (hi.x < 0 || hi.y < 0 || hi.z < 0 || lo.x >= dims_[0] || lo.y >= dims_[1] || lo.z >= dims_[2]) return;
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          auto it = cells_.find(CellKey(x, y, z));
          if (it == cells_.end()) continue;
          const Texel* t = texels_.data() + it->second.first;
          const Texel* end = t + it->second.second;
          for (; t != end; ++t) visit(*t);
        }
  }

  // The side of a grid cell (object units).
  float cellSize() const { return invCell_ > 0.0f ? 1.0f / invCell_ : 0.0f; }

 private:
  static int ClampCell(float v, int dim) {
    if (!(v > 0.0f)) return 0;
    int i = static_cast<int>(v);
    return i >= dim ? dim - 1 : i;
  }
  static std::uint64_t CellKey(int x, int y, int z) {
    return (static_cast<std::uint64_t>(x) << 42) | (static_cast<std::uint64_t>(y) << 21) |
           static_cast<std::uint64_t>(z);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Texel> texels_;  // sorted by cell
  std::vector<std::int32_t> slot_;  // per texel: index into texels_ or -1
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> cells_;  // start, count
  Vector3 origin_{0.0f};
  float invCell_ = 0.0f;
  int dims_[3] = {0, 0, 0};
};

}  // namespace engine
