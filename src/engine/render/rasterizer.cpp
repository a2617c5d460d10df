#include "engine/render/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/mesh_data.h"
#include "engine/render/render_threads.h"

namespace engine {
namespace {

// Interpolated attributes: world position (3), world normal (3), uv0 (2),
// uv1 (2), colour (4).
constexpr int kAttrs = 14;
constexpr int kSubPixelBits = 8;
constexpr int kSubPixel = 1 << kSubPixelBits;
constexpr int kHalfPixel = kSubPixel / 2;
// The guard band keeps snapped coordinates within +-16k pixels, so edge
// products stay far inside 64 bits.
constexpr float kGuardPixels = 14000.0f;

struct ClipVert {
  Vector4 clip;
  float a[kAttrs];
};

struct Batch {
  std::vector<ClipVert> verts;
  bool mirrored = false;
};

struct Draw {
  const ShaderPass* pass = nullptr;
  RenderState state;
};

struct Tri {
  std::int32_t X[3], Y[3];
  std::int32_t dx[3], dy[3];  // edge i runs from vertex i+1 to vertex i+2
  std::int32_t bias[3];       // 1 on edges that own their exact pixels
  float z[3];
  float iw[3];
  float a[3][kAttrs];  // attributes times 1/w
  float invArea;
  std::int32_t minX, maxX, minY, maxY;
  std::uint32_t draw;
  bool front;
};

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

inline bool DepthPasses(CompareFunction f, float z, float stored) {
  switch (f) {
    case CompareFunction::Disabled:
    case CompareFunction::Always:
      return true;
    case CompareFunction::Never:
      return false;
    case CompareFunction::Less:
      return z < stored;
    case CompareFunction::Equal:
      return z == stored;
    case CompareFunction::LessEqual:
      return z <= stored;
    case CompareFunction::Greater:
      return z > stored;
    case CompareFunction::NotEqual:
      return z != stored;
    case CompareFunction::GreaterEqual:
      return z >= stored;
  }
  return true;
}

// The planes a clip-space point must be on the positive side of.
struct ClipPlanes {
  float guard = 8.0f;
  static constexpr int kCount = 7;
  float Distance(int plane, const Vector4& c) const {
    switch (plane) {
      case 0:
        return c.z + c.w;  // near
      case 1:
        return c.w - c.z;  // far
      case 2:
        return c.x + guard * c.w;
      case 3:
        return guard * c.w - c.x;
      case 4:
        return c.y + guard * c.w;
      case 5:
        return guard * c.w - c.y;
      default:
        return c.w - 1e-6f;  // in front of the eye
    }
  }
};

inline bool ClipLess(const Vector4& a, const Vector4& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  if (a.z != b.z) return a.z < b.z;
  return a.w < b.w;
}

// The point where edge (a, b) meets the plane, computed from the same end
// whichever way round the edge is given, so that neighbouring triangles
// agree on it exactly.
ClipVert Intersect(const ClipVert& a, float da, const ClipVert& b, float db) {
  const ClipVert* p = &a;
  const ClipVert* q = &b;
  float dp = da, dq = db;
  if (ClipLess(b.clip, a.clip)) {
    std::swap(p, q);
    std::swap(dp, dq);
  }
  float t = dp / (dp - dq);
  ClipVert r;
  r.clip = p->clip + (q->clip - p->clip) * t;
  for (int k = 0; k < kAttrs; ++k) r.a[k] = p->a[k] + (q->a[k] - p->a[k]) * t;
  return r;
}

bool Finite4(const Vector4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

struct Rasterizer::Impl {
  RasterTarget target;
  PixelRect viewport;
  Matrix4x4 viewProjection{1.0f};
  ClipPlanes planes;
  bool clearColor = false;
  Color32 clearColorValue;
  bool clearDepth = false;
  std::vector<Batch> batches;
  std::vector<Draw> draws;
  std::vector<Tri> tris;
  std::vector<std::vector<std::uint32_t>> bins;
  std::vector<std::vector<Tri>> chunkTris;
  std::vector<RasterStats> chunkStats;

  void Emit(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2, std::uint32_t drawIndex, bool mirrored,
            const RenderState& state, std::vector<Tri>& out, RasterStats& stats) const;
  void SetupTriangle(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2, std::uint32_t drawIndex,
                     bool mirrored, const RenderState& state, std::vector<Tri>& out, RasterStats& stats) const;
  void RasterBand(int band) const;
  void RasterTri(const Tri& t, int rowStart, int rowEnd) const;
};

void Rasterizer::Impl::Emit(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2, std::uint32_t drawIndex,
                            bool mirrored, const RenderState& state, std::vector<Tri>& out,
                            RasterStats& stats) const {
  const ClipVert* v[3] = {&v0, &v1, &v2};
  Tri t;
  const float vw = static_cast<float>(viewport.x1 - viewport.x0);
  const float vh = static_cast<float>(viewport.y1 - viewport.y0);
  for (int i = 0; i < 3; ++i) {
    const Vector4& c = v[i]->clip;
    float iw = 1.0f / c.w;
    float sx = static_cast<float>(viewport.x0) + (c.x * iw * 0.5f + 0.5f) * vw;
    float sy = static_cast<float>(viewport.y0) + (c.y * iw * 0.5f + 0.5f) * vh;
    t.X[i] = static_cast<std::int32_t>(std::floor(sx * static_cast<float>(kSubPixel) + 0.5f));
    t.Y[i] = static_cast<std::int32_t>(std::floor(sy * static_cast<float>(kSubPixel) + 0.5f));
    t.z[i] = c.z * iw * 0.5f + 0.5f;
    t.iw[i] = iw;
    for (int k = 0; k < kAttrs; ++k) t.a[i][k] = v[i]->a[k] * iw;
  }
  std::int64_t area = static_cast<std::int64_t>(t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) -
                      static_cast<std::int64_t>(t.Y[1] - t.Y[0]) * (t.X[2] - t.X[0]);
  if (area == 0) {
    ++stats.trianglesSkipped;
    return;
  }
  // Clockwise on screen (y up) is the front.
  bool front = area < 0;
  if (mirrored) front = !front;
  if ((state.cull == CullMode::Back && !front) || (state.cull == CullMode::Front && front)) return;
  if (area < 0) {
    std::swap(t.X[1], t.X[2]);
    std::swap(t.Y[1], t.Y[2]);
    std::swap(t.z[1], t.z[2]);
    std::swap(t.iw[1], t.iw[2]);
    for (int k = 0; k < kAttrs; ++k) std::swap(t.a[1][k], t.a[2][k]);
    area = -area;
  }
  for (int i = 0; i < 3; ++i) {
    int a = (i + 1) % 3, b = (i + 2) % 3;
    t.dx[i] = t.X[b] - t.X[a];
    t.dy[i] = t.Y[b] - t.Y[a];
    // Top-left rule (row 0 at the bottom): pixel centres exactly on a left
    // edge (running down) or a top edge (running left) belong to the triangle.
    t.bias[i] = (t.dy[i] < 0 || (t.dy[i] == 0 && t.dx[i] < 0)) ? 1 : 0;
  }
  std::int32_t minXf = std::min({t.X[0], t.X[1], t.X[2]});
  std::int32_t maxXf = std::max({t.X[0], t.X[1], t.X[2]});
  std::int32_t minYf = std::min({t.Y[0], t.Y[1], t.Y[2]});
  std::int32_t maxYf = std::max({t.Y[0], t.Y[1], t.Y[2]});
  std::int64_t minX = CeilDiv(minXf - kHalfPixel, kSubPixel);
  std::int64_t maxX = FloorDiv(maxXf - kHalfPixel, kSubPixel);
  std::int64_t minY = CeilDiv(minYf - kHalfPixel, kSubPixel);
  std::int64_t maxY = FloorDiv(maxYf - kHalfPixel, kSubPixel);
  minX = std::max<std::int64_t>(minX, viewport.x0);
  maxX = std::min<std::int64_t>(maxX, viewport.x1 - 1);
  minY = std::max<std::int64_t>(minY, viewport.y0);
  maxY = std::min<std::int64_t>(maxY, viewport.y1 - 1);
  if (minX > maxX || minY > maxY) return;
  t.minX = static_cast<std::int32_t>(minX);
  t.maxX = static_cast<std::int32_t>(maxX);
  t.minY = static_cast<std::int32_t>(minY);
  t.maxY = static_cast<std::int32_t>(maxY);
  t.invArea = 1.0f / static_cast<float>(area);
  t.draw = drawIndex;
  t.front = front;
  out.push_back(t);
  ++stats.trianglesDrawn;
}

void Rasterizer::Impl::SetupTriangle(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2,
                                     std::uint32_t drawIndex, bool mirrored, const RenderState& state,
                                     std::vector<Tri>& out, RasterStats& stats) const {
  if (!Finite4(v0.clip) || !Finite4(v1.clip) || !Finite4(v2.clip)) {
    ++stats.trianglesSkipped;
    return;
  }
  unsigned outside = 0;
  for (int p = 0; p < ClipPlanes::kCount; ++p) {
    bool o0 = planes.Distance(p, v0.clip) < 0.0f;
    bool o1 = planes.Distance(p, v1.clip) < 0.0f;
    bool o2 = planes.Distance(p, v2.clip) < 0.0f;
    if (o0 && o1 && o2) return;  // wholly outside one plane
    if (o0 || o1 || o2) outside |= 1u << p;
  }
  if (outside == 0) {
    Emit(v0, v1, v2, drawIndex, mirrored, state, out, stats);
    return;
  }
  // Sutherland-Hodgman against the planes that cut it.
  ClipVert bufA[16], bufB[16];
  ClipVert* in = bufA;
  ClipVert* next = bufB;
  int count = 3;
  in[0] = v0;
  in[1] = v1;
  in[2] = v2;
  for (int p = 0; p < ClipPlanes::kCount && count >= 3; ++p) {
    if (!(outside & (1u << p))) continue;
    int n = 0;
    for (int i = 0; i < count; ++i) {
      const ClipVert& a = in[i];
      const ClipVert& b = in[(i + 1) % count];
      float da = planes.Distance(p, a.clip);
      float db = planes.Distance(p, b.clip);
      if (da >= 0.0f) next[n++] = a;
      if ((da >= 0.0f) != (db >= 0.0f) && n < 16) next[n++] = Intersect(a, da, b, db);
      if (n >= 16) break;
    }
    std::swap(in, next);
    count = n;
  }
  for (int i = 1; i + 1 < count; ++i) Emit(in[0], in[i], in[i + 1], drawIndex, mirrored, state, out, stats);
}

void Rasterizer::Impl::RasterTri(const Tri& t, int rowStart, int rowEnd) const {
  const Draw& draw = draws[t.draw];
  const RenderState& state = draw.state;
  const ShaderPass* pass = draw.pass;
  const int width = target.width;
  const std::int64_t px0 = static_cast<std::int64_t>(t.minX) * kSubPixel + kHalfPixel;
  std::int64_t stepX[3];
  for (int i = 0; i < 3; ++i) stepX[i] = -static_cast<std::int64_t>(t.dy[i]) * kSubPixel;
  Fragment frag;
  frag.frontFacing = t.front;
  float attr[kAttrs];
  for (int y = rowStart; y <= rowEnd; ++y) {
    const std::int64_t py = static_cast<std::int64_t>(y) * kSubPixel + kHalfPixel;
    std::int64_t e0[3];
    std::int64_t lo = t.minX, hi = t.maxX;
    for (int i = 0; i < 3; ++i) {
      int a = (i + 1) % 3;
      e0[i] = static_cast<std::int64_t>(t.dx[i]) * (py - t.Y[a]) - static_cast<std::int64_t>(t.dy[i]) * (px0 - t.X[a]);
      // Inside when e + bias > 0, i.e. e >= 1 - bias.
      std::int64_t need = 1 - t.bias[i] - e0[i];
      std::int64_t s = stepX[i];
      if (s > 0) {
        lo = std::max(lo, t.minX + CeilDiv(need, s));
      } else if (s < 0) {
        hi = std::min(hi, t.minX + FloorDiv(-need, -s));
      } else if (need > 0) {
        hi = lo - 1;
      }
    }
    if (lo > hi) continue;
    Color32* colorRow = target.color + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    float* depthRow = target.depth + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::int64_t e[3];
    for (int i = 0; i < 3; ++i) e[i] = e0[i] + stepX[i] * (lo - t.minX);
    for (std::int64_t x = lo; x <= hi; ++x, e[0] += stepX[0], e[1] += stepX[1], e[2] += stepX[2]) {
      const float b0 = static_cast<float>(e[0]) * t.invArea;
      const float b1 = static_cast<float>(e[1]) * t.invArea;
      const float b2 = static_cast<float>(e[2]) * t.invArea;
      const float z = b0 * t.z[0] + b1 * t.z[1] + b2 * t.z[2];
      float& stored = depthRow[x];
      if (!DepthPasses(state.zTest, z, stored)) continue;
      const float w = 1.0f / (b0 * t.iw[0] + b1 * t.iw[1] + b2 * t.iw[2]);
      for (int k = 0; k < kAttrs; ++k) attr[k] = (b0 * t.a[0][k] + b1 * t.a[1][k] + b2 * t.a[2][k]) * w;
      frag.worldPosition = Vector3(attr[0], attr[1], attr[2]);
      frag.worldNormal = Vector3(attr[3], attr[4], attr[5]);
      frag.uv0 = Vector2(attr[6], attr[7]);
      frag.uv1 = Vector2(attr[8], attr[9]);
      frag.color = Vector4(attr[10], attr[11], attr[12], attr[13]);
      Vector4 out;
      if (!pass->Shade(frag, out)) continue;
      if (state.alphaTest && !(out.w >= state.alphaCutoff)) continue;
      colorRow[x] = BlendPixel(state.blend, out, colorRow[x]);
      if (state.zWrite) stored = z;
    }
  }
}

void Rasterizer::Impl::RasterBand(int band) const {
  const int rowStart = viewport.y0 + band * kBandRows;
  const int rowEnd = std::min(rowStart + kBandRows, viewport.y1) - 1;
  const std::size_t width = static_cast<std::size_t>(target.width);
  for (int y = rowStart; y <= rowEnd; ++y) {
    std::size_t row = static_cast<std::size_t>(y) * width;
    if (clearColor)
      std::fill(target.color + row + viewport.x0, target.color + row + viewport.x1, clearColorValue);
    if (clearDepth) std::fill(target.depth + row + viewport.x0, target.depth + row + viewport.x1, 1.0f);
  }
  for (std::uint32_t index : bins[static_cast<std::size_t>(band)]) {
    const Tri& t = tris[index];
    RasterTri(t, std::max(rowStart, static_cast<int>(t.minY)), std::min(rowEnd, static_cast<int>(t.maxY)));
  }
}

VertexInput MeshVertices(const MeshData& mesh, const Matrix4x4& localToWorld) {
  VertexInput in;
  in.positions = mesh.positions;
  in.normals = mesh.normals;
  in.colors = mesh.colors;
  in.uv0 = mesh.uv0;
  in.uv1 = mesh.uv1;
  in.localToWorld = localToWorld;
  return in;
}

Rasterizer::Rasterizer() : impl_(std::make_unique<Impl>()) {}
Rasterizer::~Rasterizer() = default;

void Rasterizer::Begin(const RasterTarget& target, const PixelRect& viewport, const Matrix4x4& viewProjection) {
  Impl& s = *impl_;
  s.target = target;
  s.viewport.x0 = std::clamp(viewport.x0, 0, std::max(0, target.width));
  s.viewport.x1 = std::clamp(viewport.x1, s.viewport.x0, std::max(0, target.width));
  s.viewport.y0 = std::clamp(viewport.y0, 0, std::max(0, target.height));
  s.viewport.y1 = std::clamp(viewport.y1, s.viewport.y0, std::max(0, target.height));
  if (!target.color || !target.depth) s.viewport = PixelRect();
  s.viewProjection = viewProjection;
  float half = 0.5f * static_cast<float>(std::max({1, s.viewport.x1 - s.viewport.x0, s.viewport.y1 - s.viewport.y0}));
  s.planes.guard = std::clamp((kGuardPixels - half) / half, 1.0f, 8.0f);
  s.clearColor = false;
  s.clearDepth = false;
  s.batches.clear();
  s.draws.clear();
  s.tris.clear();
  stats_ = RasterStats();
}

void Rasterizer::ClearColor(Color32 color) {
  impl_->clearColor = true;
  impl_->clearColorValue = color;
}

void Rasterizer::ClearDepth() { impl_->clearDepth = true; }

int Rasterizer::AddVertices(const VertexInput& in) {
  Impl& s = *impl_;
  s.batches.emplace_back();
  Batch& batch = s.batches.back();
  const std::size_t n = in.positions.size();
  batch.verts.resize(n);
  const glm::mat3 linear(in.localToWorld);
  batch.mirrored = glm::determinant(linear) < 0.0f;
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  const bool hasNormals = in.normals.size() == n;
  const bool hasColors = in.colors.size() == n;
  const bool hasUv0 = in.uv0.size() == n;
  const bool hasUv1 = in.uv1.size() == n;
  const Matrix4x4 m = in.localToWorld;
  const Matrix4x4 vp = s.viewProjection;
  auto work = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      ClipVert& v = batch.verts[i];
      Vector4 world = m * Vector4(in.positions[i], 1.0f);
      v.clip = vp * world;
      v.a[0] = world.x;
      v.a[1] = world.y;
      v.a[2] = world.z;
      Vector3 normal = hasNormals ? normalMatrix * in.normals[i] : Vector3(0.0f);
      v.a[3] = normal.x;
      v.a[4] = normal.y;
      v.a[5] = normal.z;
      Vector2 t0 = hasUv0 ? in.uv0[i] : Vector2(0.0f);
      Vector2 t1 = hasUv1 ? in.uv1[i] : Vector2(0.0f);
      v.a[6] = t0.x;
      v.a[7] = t0.y;
      v.a[8] = t1.x;
      v.a[9] = t1.y;
      Vector4 c = hasColors ? in.colors[i] : Vector4(1.0f);
      v.a[10] = c.x;
      v.a[11] = c.y;
      v.a[12] = c.z;
      v.a[13] = c.w;
    }
  };
  constexpr std::size_t kChunk = 4096;
  if (n > 2 * kChunk) {
    int chunks = static_cast<int>((n + kChunk - 1) / kChunk);
    RenderThreads::ParallelFor(chunks, [&](int c) {
      std::size_t from = static_cast<std::size_t>(c) * kChunk;
      work(from, std::min(n, from + kChunk));
    });
  } else {
    work(0, n);
  }
  return static_cast<int>(s.batches.size()) - 1;
}

void Rasterizer::AddTriangles(int batchId, std::span<const std::uint32_t> indices, const ShaderPass* pass,
                              const RenderState& state) {
  Impl& s = *impl_;
  if (batchId < 0 || static_cast<std::size_t>(batchId) >= s.batches.size() || !pass || s.viewport.empty()) return;
  const Batch& batch = s.batches[static_cast<std::size_t>(batchId)];
  const std::uint32_t drawIndex = static_cast<std::uint32_t>(s.draws.size());
  s.draws.push_back(Draw{pass, state});
  const std::size_t triCount = indices.size() / 3;
  stats_.trianglesSubmitted += static_cast<int>(triCount);
  const std::size_t vertexCount = batch.verts.size();
  auto setup = [&](std::size_t from, std::size_t to, std::vector<Tri>& out, RasterStats& st) {
    for (std::size_t t = from; t < to; ++t) {
      std::uint32_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
      if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
        ++st.trianglesSkipped;
        continue;
      }
      s.SetupTriangle(batch.verts[i0], batch.verts[i1], batch.verts[i2], drawIndex, batch.mirrored, state, out, st);
    }
  };
  constexpr std::size_t kChunk = 1024;
  if (triCount > 2 * kChunk && RenderThreads::threadCount() > 1) {
    const int chunks = static_cast<int>((triCount + kChunk - 1) / kChunk);
    s.chunkTris.resize(static_cast<std::size_t>(chunks));
    s.chunkStats.assign(static_cast<std::size_t>(chunks), RasterStats());
    RenderThreads::ParallelFor(chunks, [&](int c) {
      std::size_t from = static_cast<std::size_t>(c) * kChunk;
      auto& out = s.chunkTris[static_cast<std::size_t>(c)];
      out.clear();
      setup(from, std::min(triCount, from + kChunk), out, s.chunkStats[static_cast<std::size_t>(c)]);
    });
    for (int c = 0; c < chunks; ++c) {
      auto& out = s.chunkTris[static_cast<std::size_t>(c)];
      s.tris.insert(s.tris.end(), out.begin(), out.end());
      stats_.trianglesDrawn += s.chunkStats[static_cast<std::size_t>(c)].trianglesDrawn;
      stats_.trianglesSkipped += s.chunkStats[static_cast<std::size_t>(c)].trianglesSkipped;
    }
  } else {
    setup(0, triCount, s.tris, stats_);
  }
}

void Rasterizer::Finish() {
  Impl& s = *impl_;
  if (s.viewport.empty()) return;
  const int bandCount = (s.viewport.y1 - s.viewport.y0 + kBandRows - 1) / kBandRows;
  s.bins.resize(static_cast<std::size_t>(bandCount));
  for (auto& bin : s.bins) bin.clear();
  for (std::size_t i = 0; i < s.tris.size(); ++i) {
    const Tri& t = s.tris[i];
    int first = (t.minY - s.viewport.y0) / kBandRows;
    int last = (t.maxY - s.viewport.y0) / kBandRows;
    for (int b = first; b <= last; ++b) s.bins[static_cast<std::size_t>(b)].push_back(static_cast<std::uint32_t>(i));
  }
  RenderThreads::ParallelFor(bandCount, [&](int band) { s.RasterBand(band); });
  s.tris.clear();
  s.draws.clear();
  s.batches.clear();
}

}  // namespace engine
