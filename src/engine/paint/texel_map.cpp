/*
 * Works out where each texel of a texture lies on a mesh and files the mapped texels in a sparse
 * 3D grid. Build rasterises the triangles in texture space, grows the result past the island
 * edges, then sorts the texels by grid cell so that each cell is one run in texels_. cells_ holds
 * the start and length of each run, and slot_ leads from a texel back to its entry, which Lookup
 * uses. The size, slot_ and the grid are filled in the same call and must stay in step.
 */
#include "engine/paint/texel_map.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

// The % operator keeps the sign of its left side, so -1 in a size of 4 gives -1 and is moved to 3.
// This lets UVs outside 0 to 1 repeat.
int WrapIndex(int i, int size) {
  int r = i % size;
  return r < 0 ? r + size : r;
}

}  // namespace

// The old map is cleared before the checks, so a failed build leaves an empty map rather than the
// previous one.
bool TexelMap::Build(const MeshData& mesh, int width, int height, std::string* problem) {
  *this = TexelMap();
  auto fail = [&](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("the paint texture has no texels");
  if (mesh.positions.empty()) return fail("the mesh has no vertices");
  if (mesh.uv0.size() != mesh.positions.size()) return fail("the mesh has no texture coordinates");
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<Vector3> position(count);
  // 0: not mapped; 1: inside a triangle; 2..: grown in dilation pass n - 1.
  std::vector<std::uint8_t> state(count, 0);
  double area = 0.0;
  bool anyTriangle = false;

  for (const std::vector<std::uint32_t>& list : mesh.subMeshes) {
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
      const std::uint32_t i0 = list[t], i1 = list[t + 1], i2 = list[t + 2];
      // A triangle with an index past the vertices is skipped, and a mesh with nothing but such
      // triangles fails below.
      if (i0 >= mesh.positions.size() || i1 >= mesh.positions.size() || i2 >= mesh.positions.size()) continue;
      anyTriangle = true;
      const Vector3 &p0 = mesh.positions[i0], &p1 = mesh.positions[i1], &p2 = mesh.positions[i2];
      area += 0.5 * glm::length(glm::cross(p1 - p0, p2 - p0));
      const Vector2 a = mesh.uv0[i0] * Vector2(width, height);
      const Vector2 b = mesh.uv0[i1] * Vector2(width, height);
      const Vector2 c = mesh.uv0[i2] * Vector2(width, height);
      // Twice the signed area of the triangle in texels. Dividing by it cancels the sign, so
      // mirrored UVs work too. The negated test also drops NaN.
      const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      if (!(std::fabs(det) > 1e-9f)) continue;
      const float inv = 1.0f / det;
      const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
      const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
      // This must come before the casts to int, which are undefined for infinity and NaN.
      if (!std::isfinite(minX + maxX + minY + maxY)) continue;
      // Texel x has its centre at x + 0.5, hence the shift by half. A span from 2.0 to 4.0 gives
      // columns 1 to 4, and the weight test below drops those whose centres lie outside.
      const int x0 = static_cast<int>(std::floor(minX - 0.5f)), x1 = static_cast<int>(std::ceil(maxX - 0.5f));
      const int y0 = static_cast<int>(std::floor(minY - 0.5f)), y1 = static_cast<int>(std::ceil(maxY - 0.5f));
      // A triangle wider than the texture repeats; one copy is enough.
      if (x1 - x0 > 4 * width || y1 - y0 > 4 * height) continue;
      // The slight tolerance keeps a centre on an edge shared by two triangles from being lost to
      // rounding in both.
      constexpr float kEdge = -1e-5f;
      for (int y = y0; y <= y1; ++y) {
        const float py = y + 0.5f;
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f;
          const float w1 = ((px - a.x) * (c.y - a.y) - (c.x - a.x) * (py - a.y)) * inv;
          const float w2 = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) * inv;
          const float w0 = 1.0f - w1 - w2;
          if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
          const std::size_t slot =
              static_cast<std::size_t>(WrapIndex(x, width)) + static_cast<std::size_t>(WrapIndex(y, height)) * width;
          // Where UVs overlap or repeat, the first triangle to cover a texel keeps it.
          if (state[slot]) continue;
          state[slot] = 1;
          position[slot] = p0 * w0 + p1 * w1 + p2 * w2;
        }
      }
    }
  }
  if (!anyTriangle) return fail("the mesh has no triangles");

  // Grow the islands: each pass maps the unmapped texels next to texels
  // mapped in earlier passes (edge neighbours first, then corners).
  static const int kNeighbours[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (int pass = 1; pass <= kDilation; ++pass) {
    const std::uint8_t mark = static_cast<std::uint8_t>(pass + 1);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t slot = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width;
        if (state[slot]) continue;
        for (const auto& d : kNeighbours) {
          const int nx = x + d[0], ny = y + d[1];
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const std::size_t n = static_cast<std::size_t>(nx) + static_cast<std::size_t>(ny) * width;
          // Texels marked in this same pass don't count as sources. Without this, one pass would
          // spread all along the scan direction instead of growing by one texel.
          if (state[n] == 0 || state[n] >= mark) continue;
          state[slot] = mark;
          // A grown texel takes its neighbour's position unchanged, so a sphere reaches both
          // alike.
          position[slot] = position[n];
          break;
        }
      }
  }

  Vector3 lo(INFINITY), hi(-INFINITY);
  std::size_t mapped = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (state[i]) {
      ++mapped;
      lo = glm::min(lo, position[i]);
      hi = glm::max(hi, position[i]);
    }
  width_ = width;
  height_ = height;
  slot_.assign(count, -1);
  // Triangles that cover no texel centre are not an error: the size is set, the map is empty and
  // every lookup misses.
  if (mapped == 0) return true;

  // About 16 texels to a cell where the texels spread evenly over the surface.
  const Vector3 extent = hi - lo;
  const float largest = std::max({extent.x, extent.y, extent.z, 1e-6f});
  // With an area of 1 and 1600 mapped texels the cell side is sqrt(16 / 1600) = 0.1, so a flat
  // cell of 0.01 holds 16 texels.
  float cell = area > 0.0 ? static_cast<float>(std::sqrt(area * 16.0 / static_cast<double>(mapped))) : largest / 16.0f;
  // Keeps each axis to about a million cells, which fits the 21 bits CellKey gives to y and z.
  cell = std::max(cell, largest / 1000000.0f);
  invCell_ = 1.0f / cell;
  origin_ = lo;
  for (int k = 0; k < 3; ++k) dims_[k] = std::max(1, static_cast<int>(extent[k] * invCell_) + 1);

  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
  keyed.reserve(mapped);
  for (std::size_t i = 0; i < count; ++i) {
    if (!state[i]) continue;
    const Vector3 c = (position[i] - origin_) * invCell_;
    keyed.emplace_back(CellKey(ClampCell(c.x, dims_[0]), ClampCell(c.y, dims_[1]), ClampCell(c.z, dims_[2])),
                       static_cast<std::uint32_t>(i));
  }
  // Sorting by key puts the texels of a cell side by side, and ties fall in order of texel index.
  std::sort(keyed.begin(), keyed.end());
  texels_.resize(keyed.size());
  cells_.reserve(keyed.size() / 8 + 1);
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    const std::uint32_t index = keyed[i].second;
    texels_[i] = Texel{position[index], index};
    slot_[index] = static_cast<std::int32_t>(i);
    // The first texel of a cell inserts its start with a count of 0; later ones find that entry
    // and leave the start alone.
    auto [it, inserted] = cells_.try_emplace(keyed[i].first, static_cast<std::uint32_t>(i), 0u);
    ++it->second.second;
  }
  return true;
}

bool TexelMap::Lookup(int x, int y, Vector3* position) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const std::int32_t s = slot_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_];
  if (s < 0) return false;
  if (position) *position = texels_[static_cast<std::size_t>(s)].position;
  return true;
}

}  // namespace engine
