#include "engine/render/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/data/mesh_data.h"
#include "engine/render/render_threads.h"
#include "engine/core/vector_clones.h"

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
  // The channels the vertices carry (FragmentInputs bits); the others hold
  // the same defaults as Fragment's, so they need no interpolating.
  unsigned present = FragmentInputs::All;
};

// One AddTriangles call: the pass, its state, what it reads and where its
// indices are kept.
struct Draw {
  const ShaderPass* pass = nullptr;
  RenderState state;
  unsigned inputs = FragmentInputs::All;
  int attrs[kAttrs];  // the interpolated attributes the pass reads, in order
  int attrCount = 0;
  int batch = 0;
  std::size_t firstIndex = 0;
  std::size_t triCount = 0;
};

// A value over the screen: c at the centre of the first pixel of its
// triangle's box (minX, minY), plus dx per pixel right and dy per pixel up.
struct Plane {
  float c, dx, dy;
};

// A set-up triangle: integer edges (subpixel units), its pixel box and its
// planes (depth, 1/w, then the draw's attributes times 1/w).
struct Tri {
  std::int32_t X[3], Y[3];
  std::int32_t dx[3], dy[3];  // edge i runs from vertex i+1 to vertex i+2
  std::int32_t bias[3];       // 1 on edges that own their exact pixels
  std::int32_t minX, maxX, minY, maxY;
  std::uint32_t draw;
  std::uint32_t plane;  // first plane in the job's pool
  float zMin;           // the nearest depth of the triangle
  bool front;
};

// Triangles are set up in jobs of about this many, formed in submission
// order whatever the number of threads.
constexpr std::size_t kJobTriangles = 512;
constexpr int kTile = 64;
static_assert(kTile == FragmentSpan::kMax, "a tile row is one span");

struct JobSlice {
  std::uint32_t draw;
  std::size_t first, count;  // triangles of the draw
};

// One set-up job and what it produced: its triangles binned per tile
// (offsets into `binned`, one run per tile, in submission order).
struct Job {
  std::vector<JobSlice> slices;
  std::vector<Tri> tris;
  std::vector<Plane> planes;
  std::vector<std::uint32_t> binStart;  // tiles + 1
  std::vector<std::uint32_t> binned;
  std::vector<std::uint32_t> tileOfEntry;  // scratch
  RasterStats stats;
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
  Color32 clearColorRow[kTile];
  float clearDepthRow[kTile];
  std::vector<Batch> batches;
  std::vector<Draw> draws;
  std::vector<std::uint32_t> indices;
  std::vector<Job> jobs;
  int jobCount = 0;
  int tilesX = 0, tilesY = 0;

  int TileCount() const { return tilesX * tilesY; }
  void PlanJobs();
  void RunJob(Job& job) const;
  void Emit(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2, std::uint32_t drawIndex, bool mirrored,
            Job& job) const;
  void SetupTriangle(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2, std::uint32_t drawIndex,
                     bool mirrored, Job& job) const;
  void RasterTile(int tile) const;
  // The largest depth in a box of the target (infinity when unknown).
  float TileMaxDepth(int x0, int x1, int y0, int y1) const;
  // Returns how many depths it wrote.
  int RasterTri(const Tri& t, const Plane* planes, int x0, int x1, int y0, int y1, FragmentSpan& span,
                 ShadedSpan& shaded) const;
};

void Rasterizer::Impl::Emit(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2, std::uint32_t drawIndex,
                            bool mirrored, Job& job) const {
  const ClipVert* v[3] = {&v0, &v1, &v2};
  const Draw& draw = draws[drawIndex];
  const RenderState& state = draw.state;
  RasterStats& stats = job.stats;
  Tri t;
  float z[3], iw[3];
  const float vw = static_cast<float>(viewport.x1 - viewport.x0);
  const float vh = static_cast<float>(viewport.y1 - viewport.y0);
  for (int i = 0; i < 3; ++i) {
    const Vector4& c = v[i]->clip;
    iw[i] = 1.0f / c.w;
    float sx = static_cast<float>(viewport.x0) + (c.x * iw[i] * 0.5f + 0.5f) * vw;
    float sy = static_cast<float>(viewport.y0) + (c.y * iw[i] * 0.5f + 0.5f) * vh;
    t.X[i] = static_cast<std::int32_t>(std::floor(sx * static_cast<float>(kSubPixel) + 0.5f));
    t.Y[i] = static_cast<std::int32_t>(std::floor(sy * static_cast<float>(kSubPixel) + 0.5f));
    z[i] = c.z * iw[i] * 0.5f + 0.5f;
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
  int order[3] = {0, 1, 2};
  if (area < 0) {
    std::swap(t.X[1], t.X[2]);
    std::swap(t.Y[1], t.Y[2]);
    std::swap(order[1], order[2]);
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
  t.draw = drawIndex;
  t.front = front;
  t.zMin = std::min({z[0], z[1], z[2]});
  t.plane = static_cast<std::uint32_t>(job.planes.size());
  // Barycentric weights at the box's first pixel centre and their steps:
  // edge i weighs the vertex opposite it.
  const double invArea = 1.0 / static_cast<double>(area);
  const std::int64_t px0 = minX * kSubPixel + kHalfPixel, py0 = minY * kSubPixel + kHalfPixel;
  double b0[3], bx[3], by[3];
  for (int i = 0; i < 3; ++i) {
    int a = (i + 1) % 3;
    std::int64_t e = static_cast<std::int64_t>(t.dx[i]) * (py0 - t.Y[a]) -
                     static_cast<std::int64_t>(t.dy[i]) * (px0 - t.X[a]);
    b0[i] = static_cast<double>(e) * invArea;
    bx[i] = -static_cast<double>(t.dy[i]) * kSubPixel * invArea;
    by[i] = static_cast<double>(t.dx[i]) * kSubPixel * invArea;
  }
  auto plane = [&](float a0, float a1, float a2) {
    const double a[3] = {a0, a1, a2};
    job.planes.push_back(Plane{static_cast<float>(a[0] * b0[0] + a[1] * b0[1] + a[2] * b0[2]),
                               static_cast<float>(a[0] * bx[0] + a[1] * bx[1] + a[2] * bx[2]),
                               static_cast<float>(a[0] * by[0] + a[1] * by[1] + a[2] * by[2])});
  };
  const int o0 = order[0], o1 = order[1], o2 = order[2];
  plane(z[o0], z[o1], z[o2]);
  plane(iw[o0], iw[o1], iw[o2]);
  for (int k = 0; k < draw.attrCount; ++k) {
    const int at = draw.attrs[k];
    plane(v[o0]->a[at] * iw[o0], v[o1]->a[at] * iw[o1], v[o2]->a[at] * iw[o2]);
  }
  job.tris.push_back(t);
  ++stats.trianglesDrawn;
}

void Rasterizer::Impl::SetupTriangle(const ClipVert& v0, const ClipVert& v1, const ClipVert& v2,
                                     std::uint32_t drawIndex, bool mirrored, Job& job) const {
  if (!Finite4(v0.clip) || !Finite4(v1.clip) || !Finite4(v2.clip)) {
    ++job.stats.trianglesSkipped;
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
    Emit(v0, v1, v2, drawIndex, mirrored, job);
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
  for (int i = 1; i + 1 < count; ++i) Emit(in[0], in[i], in[i + 1], drawIndex, mirrored, job);
}

// Cuts the queued triangles into jobs of about kJobTriangles, in order.
void Rasterizer::Impl::PlanJobs() {
  jobCount = 0;
  std::size_t inJob = kJobTriangles;
  for (std::uint32_t d = 0; d < draws.size(); ++d) {
    std::size_t first = 0, left = draws[d].triCount;
    while (left > 0) {
      if (inJob >= kJobTriangles) {
        if (static_cast<std::size_t>(jobCount) == jobs.size()) jobs.emplace_back();
        jobs[static_cast<std::size_t>(jobCount++)].slices.clear();
        inJob = 0;
      }
      std::size_t take = std::min(left, kJobTriangles - inJob);
      jobs[static_cast<std::size_t>(jobCount - 1)].slices.push_back(JobSlice{d, first, take});
      first += take;
      left -= take;
      inJob += take;
    }
  }
}

// Sets the job's triangles up and bins them into the tiles they may touch.
void Rasterizer::Impl::RunJob(Job& job) const {
  job.tris.clear();
  job.planes.clear();
  job.stats = RasterStats();
  for (const JobSlice& slice : job.slices) {
    const Draw& draw = draws[slice.draw];
    const Batch& batch = batches[static_cast<std::size_t>(draw.batch)];
    const std::size_t vertexCount = batch.verts.size();
    const std::uint32_t* idx = indices.data() + draw.firstIndex;
    for (std::size_t t = slice.first; t < slice.first + slice.count; ++t) {
      std::uint32_t i0 = idx[t * 3], i1 = idx[t * 3 + 1], i2 = idx[t * 3 + 2];
      if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
        ++job.stats.trianglesSkipped;
        continue;
      }
      SetupTriangle(batch.verts[i0], batch.verts[i1], batch.verts[i2], slice.draw, batch.mirrored, job);
    }
  }
  // Counting sort of (tile, triangle) pairs by tile, triangles kept in order.
  const int tiles = TileCount();
  job.binStart.assign(static_cast<std::size_t>(tiles) + 1, 0);
  job.tileOfEntry.clear();
  job.binned.clear();
  for (std::uint32_t i = 0; i < job.tris.size(); ++i) {
    const Tri& t = job.tris[i];
    const int tx0 = (t.minX - viewport.x0) / kTile, tx1 = (t.maxX - viewport.x0) / kTile;
    const int ty0 = (t.minY - viewport.y0) / kTile, ty1 = (t.maxY - viewport.y0) / kTile;
    const bool several = tx0 != tx1 || ty0 != ty1;
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        if (several) {
          // Skip tiles wholly outside one edge: the edge is linear, so its
          // largest value over the tile's pixel centres is at a corner.
          const std::int64_t cx0 = static_cast<std::int64_t>(std::max(t.minX, viewport.x0 + tx * kTile)) * kSubPixel + kHalfPixel;
          const std::int64_t cx1 = static_cast<std::int64_t>(std::min(t.maxX, viewport.x0 + tx * kTile + kTile - 1)) * kSubPixel + kHalfPixel;
          const std::int64_t cy0 = static_cast<std::int64_t>(std::max(t.minY, viewport.y0 + ty * kTile)) * kSubPixel + kHalfPixel;
          const std::int64_t cy1 = static_cast<std::int64_t>(std::min(t.maxY, viewport.y0 + ty * kTile + kTile - 1)) * kSubPixel + kHalfPixel;
          bool outside = false;
          for (int e = 0; e < 3 && !outside; ++e) {
            const int a = (e + 1) % 3;
            const std::int64_t px = t.dy[e] > 0 ? cx0 : cx1;  // -dy * x is largest there
            const std::int64_t py = t.dx[e] > 0 ? cy1 : cy0;
            const std::int64_t v = static_cast<std::int64_t>(t.dx[e]) * (py - t.Y[a]) -
                                   static_cast<std::int64_t>(t.dy[e]) * (px - t.X[a]);
            outside = v + t.bias[e] <= 0;
          }
          if (outside) continue;
        }
        const std::uint32_t tile = static_cast<std::uint32_t>(ty * tilesX + tx);
        ++job.binStart[tile + 1];
        job.tileOfEntry.push_back(tile);
        job.binned.push_back(i);
      }
  }
  for (int k = 0; k < tiles; ++k) job.binStart[static_cast<std::size_t>(k) + 1] += job.binStart[static_cast<std::size_t>(k)];
  std::vector<std::uint32_t> sorted(job.binned.size());
  std::vector<std::uint32_t> fill(job.binStart.begin(), job.binStart.end() - 1);
  for (std::size_t k = 0; k < job.binned.size(); ++k) sorted[fill[job.tileOfEntry[k]]++] = job.binned[k];
  job.binned.swap(sorted);
}

namespace {

// Fragments of one triangle that passed the depth test, gathered over its
// rows until a span is full: their offsets from the triangle's first pixel,
// depths and places in the target.
struct Gathered {
  int count = 0;
  float fx[FragmentSpan::kMax], fy[FragmentSpan::kMax], z[FragmentSpan::kMax];
  std::uint32_t pixel[FragmentSpan::kMax];
};

// The depth test over a row of n pixels starting at offset `off` (from the
// triangle's first pixel) of row `fy`: the passing ones are gathered.
template <CompareFunction F>
void DepthRow(const Plane& zp, float fy, int off, int n, const float* __restrict depth, std::uint32_t pixel0,
              Gathered& g) {
  const float row = zp.c + zp.dy * fy;
  float z[FragmentSpan::kMax];
  for (int i = 0; i < n; ++i) z[i] = row + zp.dx * static_cast<float>(off + i);
  int m = g.count;
  for (int i = 0; i < n; ++i) {
    g.fx[m] = static_cast<float>(off + i);
    g.fy[m] = fy;
    g.z[m] = z[i];
    g.pixel[m] = pixel0 + static_cast<std::uint32_t>(i);
    m += DepthPasses(F, z[i], depth[i]) ? 1 : 0;
  }
  g.count = m;
}

void DepthRowAny(CompareFunction f, const Plane& zp, float fy, int off, int n, const float* depth,
                 std::uint32_t pixel0, Gathered& g) {
  switch (f) {
    case CompareFunction::Less:
      return DepthRow<CompareFunction::Less>(zp, fy, off, n, depth, pixel0, g);
    case CompareFunction::LessEqual:
      return DepthRow<CompareFunction::LessEqual>(zp, fy, off, n, depth, pixel0, g);
    case CompareFunction::Equal:
      return DepthRow<CompareFunction::Equal>(zp, fy, off, n, depth, pixel0, g);
    case CompareFunction::Greater:
      return DepthRow<CompareFunction::Greater>(zp, fy, off, n, depth, pixel0, g);
    case CompareFunction::GreaterEqual:
      return DepthRow<CompareFunction::GreaterEqual>(zp, fy, off, n, depth, pixel0, g);
    case CompareFunction::NotEqual:
      return DepthRow<CompareFunction::NotEqual>(zp, fy, off, n, depth, pixel0, g);
    case CompareFunction::Never:
      return;
    case CompareFunction::Disabled:
    case CompareFunction::Always:
      break;
  }
  DepthRow<CompareFunction::Always>(zp, fy, off, n, depth, pixel0, g);
}

// 1/w and the draw's attributes at the gathered fragments.
CRAFT_VECTOR_CLONES
void InterpolateGathered(const Plane* pl, const int* attrs, int attrCount, float* const* slots, const Gathered& g,
                         float* __restrict w) {
  const int n = g.count;
  const Plane q = pl[1];
  for (int k = 0; k < n; ++k) w[k] = 1.0f / (q.c + q.dx * g.fx[k] + q.dy * g.fy[k]);
  for (int a = 0; a < attrCount; ++a) {
    const Plane p = pl[2 + a];
    float* __restrict out = slots[attrs[a]];
    for (int k = 0; k < n; ++k) out[k] = (p.c + p.dx * g.fx[k] + p.dy * g.fy[k]) * w[k];
  }
}

// ShadedByte without branches, for loops the compiler vectorises.
inline std::uint32_t ByteOf(float v) {
  v = v > 0.0f ? v : 0.0f;  // NaN too
  v = v < 1.0f ? v : 1.0f;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 255.0f + 0.5f));
}

// Opaque fragments without cut-off written where kept.
CRAFT_VECTOR_CLONES
void WriteOpaque(const ShadedSpan& shaded, const Gathered& g, bool zWrite, Color32* __restrict color,
                 float* __restrict depth) {
  const int n = g.count;
  std::uint32_t packed[FragmentSpan::kMax];
  for (int k = 0; k < n; ++k)
    packed[k] = ByteOf(shaded.r[k]) | (ByteOf(shaded.g[k]) << 8) | (ByteOf(shaded.b[k]) << 16) |
                (ByteOf(shaded.a[k]) << 24);
  for (int k = 0; k < n; ++k) {
    if (!shaded.keep[k]) continue;
    const std::uint32_t i = g.pixel[k];
    std::memcpy(static_cast<void*>(&color[i]), &packed[k], sizeof(Color32));
    if (zWrite) depth[i] = g.z[k];
  }
}

}  // namespace

int Rasterizer::Impl::RasterTri(const Tri& t, const Plane* pl, int x0, int x1, int y0, int y1, FragmentSpan& span,
                                 ShadedSpan& shaded) const {
  const Draw& draw = draws[t.draw];
  const RenderState& state = draw.state;
  const ShaderPass* pass = draw.pass;
  const std::size_t width = static_cast<std::size_t>(target.width);
  std::int64_t stepX[3];
  for (int i = 0; i < 3; ++i) stepX[i] = -static_cast<std::int64_t>(t.dy[i]) * kSubPixel;
  const std::int64_t px0 = static_cast<std::int64_t>(t.minX) * kSubPixel + kHalfPixel;
  span.frontFacing = t.front;
  float* const slots[kAttrs] = {span.px, span.py, span.pz, span.nx, span.ny, span.nz, span.u0,
                                span.v0, span.u1, span.v1, span.r,  span.g,  span.b,  span.a};
  float w[FragmentSpan::kMax];
  Gathered g;
  int written = 0;
  auto flush = [&] {
    if (g.count == 0) return;
    if (state.zWrite) written += g.count;
    InterpolateGathered(pl, draw.attrs, draw.attrCount, slots, g, w);
    span.count = g.count;
    pass->ShadeSpan(span, shaded);
    if (state.blend == BlendMode::Opaque && !state.alphaTest) {
      WriteOpaque(shaded, g, state.zWrite, target.color, target.depth);
    } else {
      for (int k = 0; k < g.count; ++k) {
        if (!shaded.keep[k]) continue;
        if (state.alphaTest && !(shaded.a[k] >= state.alphaCutoff)) continue;
        const std::uint32_t i = g.pixel[k];
        target.color[i] =
            BlendPixel(state.blend, Vector4(shaded.r[k], shaded.g[k], shaded.b[k], shaded.a[k]), target.color[i]);
        if (state.zWrite) target.depth[i] = g.z[k];
      }
    }
    g.count = 0;
  };
  for (int y = y0; y <= y1; ++y) {
    const std::int64_t py = static_cast<std::int64_t>(y) * kSubPixel + kHalfPixel;
    std::int64_t lo = x0, hi = x1;
    for (int i = 0; i < 3; ++i) {
      int a = (i + 1) % 3;
      // The edge at this row's first pixel of the box; inside when
      // e + bias > 0, i.e. e >= 1 - bias.
      std::int64_t e0 = static_cast<std::int64_t>(t.dx[i]) * (py - t.Y[a]) -
                        static_cast<std::int64_t>(t.dy[i]) * (px0 - t.X[a]);
      std::int64_t need = 1 - t.bias[i] - e0;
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
    const int xs = static_cast<int>(lo);
    const int n = static_cast<int>(hi - lo) + 1;
    if (g.count + n > FragmentSpan::kMax) flush();
    const std::size_t rowStart = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(xs);
    DepthRowAny(state.zTest, pl[0], static_cast<float>(y - t.minY), xs - t.minX, n, target.depth + rowStart,
                static_cast<std::uint32_t>(rowStart), g);
  }
  flush();
  return written;
}

void Rasterizer::Impl::RasterTile(int tile) const {
  const int tx = tile % tilesX, ty = tile / tilesX;
  const int x0 = viewport.x0 + tx * kTile, x1 = std::min(x0 + kTile, viewport.x1) - 1;
  const int y0 = viewport.y0 + ty * kTile, y1 = std::min(y0 + kTile, viewport.y1) - 1;
  const std::size_t width = static_cast<std::size_t>(target.width);
  // Rows cleared by copying a prepared row (the compiler copies whole
  // vectors where it would store pixel by pixel).
  const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0 + 1);
  for (int y = y0; y <= y1 && (clearColor || clearDepth); ++y) {
    std::size_t row = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x0);
    if (clearColor) std::memcpy(static_cast<void*>(target.color + row), clearColorRow, rowBytes * sizeof(Color32));
    if (clearDepth) std::memcpy(target.depth + row, clearDepthRow, rowBytes * sizeof(float));
  }
  FragmentSpan span;
  ShadedSpan shaded;
  unsigned dirty = FragmentInputs::All;  // span values that may not hold their defaults
  // A bound on the depths the tile holds, brought down to the true largest
  // one again after about a tile's worth of depth writes.
  const int tilePixels = (x1 - x0 + 1) * (y1 - y0 + 1);
  float tileMax = clearDepth ? 1.0f : TileMaxDepth(x0, x1, y0, y1);
  int written = 0;
  for (int j = 0; j < jobCount; ++j) {
    const Job& job = jobs[static_cast<std::size_t>(j)];
    const std::uint32_t from = job.binStart[static_cast<std::size_t>(tile)];
    const std::uint32_t to = job.binStart[static_cast<std::size_t>(tile) + 1];
    for (std::uint32_t k = from; k < to; ++k) {
      const Tri& t = job.tris[job.binned[k]];
      const unsigned inputs = draws[t.draw].inputs;
      // Values a pass does not read keep their defaults.
      if (dirty & ~inputs) {
        span.FillDefaults(inputs);
        dirty = inputs;
      } else {
        dirty |= inputs;
      }
      const RenderState& state = draws[t.draw].state;
      const bool nearerWins = state.zTest == CompareFunction::Less || state.zTest == CompareFunction::LessEqual;
      // Wholly behind everything the tile holds: nothing to draw.
      if (nearerWins && t.zMin > tileMax) continue;
      written += RasterTri(t, job.planes.data() + t.plane, std::max(x0, t.minX), std::min(x1, t.maxX),
                           std::max(y0, t.minY), std::min(y1, t.maxY), span, shaded);
      if (state.zWrite && !nearerWins && state.zTest != CompareFunction::Equal)
        tileMax = std::numeric_limits<float>::infinity();  // depths may have grown
      if (written >= tilePixels) {
        tileMax = TileMaxDepth(x0, x1, y0, y1);
        written = 0;
      }
    }
  }
}

float Rasterizer::Impl::TileMaxDepth(int x0, int x1, int y0, int y1) const {
  float m = -std::numeric_limits<float>::infinity();
  for (int y = y0; y <= y1; ++y) {
    const float* row = target.depth + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width);
    for (int x = x0; x <= x1; ++x) m = row[x] > m ? row[x] : m;
  }
  return m == m ? m : std::numeric_limits<float>::infinity();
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
  s.indices.clear();
  s.jobCount = 0;
  stats_ = RasterStats();
}

void Rasterizer::ClearColor(Color32 color) {
  impl_->clearColor = true;
  impl_->clearColorValue = color;
  std::fill(std::begin(impl_->clearColorRow), std::end(impl_->clearColorRow), color);
}

void Rasterizer::ClearDepth() {
  impl_->clearDepth = true;
  std::fill(std::begin(impl_->clearDepthRow), std::end(impl_->clearDepthRow), 1.0f);
}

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
  batch.present = FragmentInputs::WorldPosition | (hasNormals ? FragmentInputs::WorldNormal : 0u) |
                  (hasUv0 ? FragmentInputs::Uv0 : 0u) | (hasUv1 ? FragmentInputs::Uv1 : 0u) |
                  (hasColors ? FragmentInputs::Color : 0u);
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
  Draw draw;
  draw.pass = pass;
  draw.state = state;
  draw.inputs = pass->inputs() & s.batches[static_cast<std::size_t>(batchId)].present;
  const struct {
    unsigned bit;
    int first, count;
  } channels[] = {{FragmentInputs::WorldPosition, 0, 3},
                  {FragmentInputs::WorldNormal, 3, 3},
                  {FragmentInputs::Uv0, 6, 2},
                  {FragmentInputs::Uv1, 8, 2},
                  {FragmentInputs::Color, 10, 4}};
  for (const auto& c : channels)
    if (draw.inputs & c.bit)
      for (int k = 0; k < c.count; ++k) draw.attrs[draw.attrCount++] = c.first + k;
  draw.batch = batchId;
  draw.firstIndex = s.indices.size();
  draw.triCount = indices.size() / 3;
  s.indices.insert(s.indices.end(), indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(draw.triCount * 3));
  stats_.trianglesSubmitted += static_cast<int>(draw.triCount);
  s.draws.push_back(draw);
}

void Rasterizer::Finish() {
  Impl& s = *impl_;
  if (s.viewport.empty()) return;
  s.tilesX = (s.viewport.x1 - s.viewport.x0 + kTile - 1) / kTile;
  s.tilesY = (s.viewport.y1 - s.viewport.y0 + kTile - 1) / kTile;
  s.PlanJobs();
  RenderThreads::ParallelFor(s.jobCount, [&](int j) { s.RunJob(s.jobs[static_cast<std::size_t>(j)]); });
  for (int j = 0; j < s.jobCount; ++j) {
    const RasterStats& st = s.jobs[static_cast<std::size_t>(j)].stats;
    stats_.trianglesDrawn += st.trianglesDrawn;
    stats_.trianglesSkipped += st.trianglesSkipped;
  }
  RenderThreads::ParallelFor(s.TileCount(), [&](int tile) { s.RasterTile(tile); });
  s.draws.clear();
  s.batches.clear();
  s.indices.clear();
  s.jobCount = 0;
}

}  // namespace engine
