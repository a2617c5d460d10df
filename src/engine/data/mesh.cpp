/*
 * Guards every write to a mesh so that the stored channels keep matching the vertex count and
 * triangle indices stay in range. Setters check their input in full before touching data_, so a
 * refused call leaves the mesh as it was, and an accepted one ends in Changed, which raises the
 * version. Game-facing channel reads pass CheckReadable first, while data() stays open to the
 * engine whatever that flag says. Bounds and the non-finite flag are derived from the positions
 * and kept beside data_. The Recalculate methods index vertices straight from the triangle lists,
 * relying on the checks made when those lists were stored.
 */
#include "engine/data/mesh.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

bool Finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

template <class T>
const std::vector<T>& Empty() {
  // The channel getters return references, so a refused read needs an object that outlives the
  // call. One static empty vector per type serves every mesh.
  static const std::vector<T> empty;
  return empty;
}

template <class T>
void ResizeIfUsed(std::vector<T>& channel, std::size_t n) {
  // An empty channel means the mesh does not have it. Resizing it would turn an absent channel
  // into a present one full of blank entries.
  if (!channel.empty()) channel.resize(n);
}

}  // namespace

// The name is copied to Object before the data is moved away below, so a mesh whose data is
// refused still has its name for the log.
Mesh::Mesh(MeshData data) : Object(data.name) {
  std::string problem;
  if (!data.Validate(problem)) {
    Debug::LogError(Describe() + ": " + problem + "; the mesh starts empty");
    return;
  }
  data_ = std::move(data);
  ScanPositions(true);
  RecalculateBounds();
}

// version_ is left out, so a copy starts again at 0. A cache must therefore remember which mesh a
// version came from, as two meshes can show the same number.
Mesh::Mesh(const Mesh& other)
    : Object(other), data_(other.data_), bounds_(other.bounds_), readable_(other.readable_), nonFinite_(other.nonFinite_) {}

Mesh* Mesh::Copy() const {
  Mesh* copy = World::Get().CreateAsset<Mesh>(*this);
  copy->set_name(name() + "(Clone)");
  // The copy constructor carries the readable flag over, so it is set again here: a clone can be
  // read even when its source no longer can.
  copy->readable_ = true;
  return copy;
}

std::string Mesh::Describe() const {
  if (name().empty()) return "Mesh #" + std::to_string(GetInstanceID());
  return "Mesh '" + name() + "'";
}

bool Mesh::CheckReadable(const char* what) const {
  if (readable_) return true;
  Debug::LogError(Describe() + ": reading " + what + " refused, the mesh is not readable");
  return false;
}

template <class T>
bool Mesh::ChannelFits(const std::vector<T>& channel, const char* what) const {
  // Template deduction does not convert a vector to a span, so this overload makes the conversion
  // explicit for setters that take vectors.
  return ChannelFits(std::span<const T>(channel), what);
}

template <class T>
bool Mesh::ChannelFits(std::span<const T> channel, const char* what) const {
  // Empty always fits, which is how a setter removes a channel: set_normals with an empty vector
  // drops the normals. With 8 vertices only 0 or 8 entries pass.
  if (channel.empty() || channel.size() == data_.positions.size()) return true;
  Debug::LogError(Describe() + ": " + what + " has " + std::to_string(channel.size()) + " entries for " +
                  std::to_string(data_.positions.size()) + " vertices; refused");
  return false;
}

void Mesh::ScanPositions(bool log) {
  // Cleared first, so replacing bad positions with good ones resets the flag. The scan stops at
  // the first bad vertex, which is enough for the flag and keeps a broken mesh from flooding the
  // log.
  nonFinite_ = false;
  for (std::size_t i = 0; i < data_.positions.size(); ++i)
    if (!Finite(data_.positions[i])) {
      nonFinite_ = true;
      if (log)
        Debug::LogError(Describe() + ": vertex " + std::to_string(i) +
                        " is not a finite position; its triangles are not drawn");
      break;
    }
}

bool Mesh::SetData(MeshData data) {
  std::string problem;
  if (!data.Validate(problem)) {
    Debug::LogError(Describe() + ": " + problem + "; the data was refused");
    return false;
  }
  // Validation worked on the parameter, so data_ is first touched here. The scan and the bounds
  // both read the new positions and must follow the move.
  data_ = std::move(data);
  ScanPositions(true);
  RecalculateBounds();
  Changed();
  return true;
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
  // Nothing in this class sets the flag back to true on the same mesh, so the change is one way.
  // Copy gives a readable duplicate.
  if (markNoLongerReadable) readable_ = false;
  Changed();
}

bool Mesh::HasVertexAttribute(VertexAttribute attribute) const {
  // Asks only whether a channel is present, so it answers for unreadable meshes too. Weights and
  // indices share one case because a BoneWeight entry holds both.
  switch (attribute) {
    case VertexAttribute::Position:
      return !data_.positions.empty();
    case VertexAttribute::Normal:
      return !data_.normals.empty();
    case VertexAttribute::Tangent:
      return !data_.tangents.empty();
    case VertexAttribute::Color:
      return !data_.colors.empty();
    case VertexAttribute::TexCoord0:
      return !data_.uv0.empty();
    case VertexAttribute::TexCoord1:
      return !data_.uv1.empty();
    case VertexAttribute::BlendWeight:
    case VertexAttribute::BlendIndices:
      return !data_.boneWeights.empty();
  }
  return false;
}

// --- vertex channels ---

const std::vector<Vector3>& Mesh::vertices() const {
  return CheckReadable("vertices") ? data_.positions : Empty<Vector3>();
}

bool Mesh::set_vertices(std::vector<Vector3> vertices) {
  const std::size_t n = vertices.size();
  // With an unchanged count the stored indices are already in range and the channels already fit,
  // so the whole block is skipped.
  if (n != data_.positions.size()) {
    for (std::size_t s = 0; s < data_.subMeshes.size(); ++s)
      for (uint32_t index : data_.subMeshes[s])
        if (index >= n) {
          Debug::LogError(Describe() + ": " + std::to_string(n) + " vertices are too few, sub-mesh " +
                          std::to_string(s) + " uses vertex " + std::to_string(index) + "; refused");
          return false;
        }
    ResizeIfUsed(data_.normals, n);
    ResizeIfUsed(data_.tangents, n);
    ResizeIfUsed(data_.colors, n);
    ResizeIfUsed(data_.uv0, n);
    ResizeIfUsed(data_.uv1, n);
    ResizeIfUsed(data_.boneWeights, n);
    for (BlendShape& shape : data_.blendShapes)
      for (BlendShapeFrame& frame : shape.frames) {
        // Position deltas are resized without the emptiness test because each frame must hold one
        // per vertex, while normal and tangent deltas are optional.
        frame.deltaVertices.resize(n);
        ResizeIfUsed(frame.deltaNormals, n);
        ResizeIfUsed(frame.deltaTangents, n);
      }
  }
  // The bounds are not recomputed here. After moving vertices, call RecalculateBounds, or
  // SetTriangles with calculateBounds on.
  data_.positions = std::move(vertices);
  ScanPositions(true);
  Changed();
  return true;
}

const std::vector<Vector3>& Mesh::normals() const {
  return CheckReadable("normals") ? data_.normals : Empty<Vector3>();
}

bool Mesh::set_normals(std::vector<Vector3> normals) {
  if (!ChannelFits(normals, "normals")) return false;
  data_.normals = std::move(normals);
  Changed();
  return true;
}

const std::vector<Vector4>& Mesh::tangents() const {
  return CheckReadable("tangents") ? data_.tangents : Empty<Vector4>();
}

bool Mesh::set_tangents(std::vector<Vector4> tangents) {
  if (!ChannelFits(tangents, "tangents")) return false;
  data_.tangents = std::move(tangents);
  Changed();
  return true;
}

std::vector<Color> Mesh::colors() const {
  std::vector<Color> out;
  if (!CheckReadable("colors")) return out;
  // Storage is a vec4 per vertex, so the colours are converted into a new vector and returned by
  // value, unlike the channels handed out by reference.
  out.reserve(data_.colors.size());
  for (const glm::vec4& c : data_.colors) out.emplace_back(c);
  return out;
}

bool Mesh::set_colors(std::span<const Color> colors) {
  if (!ChannelFits(colors, "colors")) return false;
  data_.colors.clear();
  data_.colors.reserve(colors.size());
  for (const Color& c : colors) data_.colors.push_back(c.ToVector4());
  Changed();
  return true;
}

std::vector<Color32> Mesh::colors32() const {
  std::vector<Color32> out;
  if (!CheckReadable("colors32")) return out;
  out.reserve(data_.colors.size());
  for (const glm::vec4& c : data_.colors) out.emplace_back(Color(c));
  return out;
}

bool Mesh::set_colors32(std::span<const Color32> colors) {
  if (!ChannelFits(colors, "colors32")) return false;
  data_.colors.clear();
  data_.colors.reserve(colors.size());
  // Byte colours are widened to the same float storage set_colors uses, so either getter works
  // after either setter.
  for (const Color32& c : colors) data_.colors.push_back(c.ToColor().ToVector4());
  Changed();
  return true;
}

const std::vector<Vector2>& Mesh::uv() const { return CheckReadable("uv") ? data_.uv0 : Empty<Vector2>(); }

bool Mesh::set_uv(std::vector<Vector2> uv) {
  if (!ChannelFits(uv, "uv")) return false;
  data_.uv0 = std::move(uv);
  Changed();
  return true;
}

const std::vector<Vector2>& Mesh::uv2() const { return CheckReadable("uv2") ? data_.uv1 : Empty<Vector2>(); }

bool Mesh::set_uv2(std::vector<Vector2> uv) {
  if (!ChannelFits(uv, "uv2")) return false;
  data_.uv1 = std::move(uv);
  Changed();
  return true;
}

bool Mesh::GetUVs(int channel, std::vector<Vector2>& out) const {
  if (channel != 0 && channel != 1) {
    Debug::LogError(Describe() + ": uv channel " + std::to_string(channel) + " does not exist (0 and 1 do)");
    // A bad channel empties out, so a caller that ignores the result does not go on with old
    // coordinates.
    out.clear();
    return false;
  }
  out = channel == 0 ? uv() : uv2();
  return true;
}

bool Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
  if (channel != 0 && channel != 1) {
    Debug::LogError(Describe() + ": uv channel " + std::to_string(channel) + " does not exist (0 and 1 do)");
    return false;
  }
  return channel == 0 ? set_uv(std::move(uvs)) : set_uv2(std::move(uvs));
}

const std::vector<BoneWeight>& Mesh::boneWeights() const {
  return CheckReadable("boneWeights") ? data_.boneWeights : Empty<BoneWeight>();
}

bool Mesh::set_boneWeights(std::vector<BoneWeight> weights) {
  if (!ChannelFits(weights, "boneWeights")) return false;
  for (std::size_t v = 0; v < weights.size(); ++v)
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(weights[v].weight[k]) || weights[v].weight[k] < 0.0f || weights[v].boneIndex[k] < 0) {
        Debug::LogError(Describe() + ": bone weight " + std::to_string(k) + " of vertex " + std::to_string(v) +
                        " is negative or not finite; refused");
        return false;
      }
  data_.boneWeights = std::move(weights);
  Changed();
  return true;
}

const std::vector<Matrix4x4>& Mesh::bindposes() const {
  return CheckReadable("bindposes") ? data_.bindPoses : Empty<Matrix4x4>();
}

void Mesh::set_bindposes(std::vector<Matrix4x4> poses) {
  // No length test applies, because the number of poses follows the bones and not the vertices.
  data_.bindPoses = std::move(poses);
  Changed();
}

// --- sub-meshes ---

void Mesh::set_subMeshCount(int count) {
  // Checked before the cast to size_t, where -1 would turn into an enormous count.
  if (count < 0) {
    Debug::LogError(Describe() + ": subMeshCount " + std::to_string(count) + " is negative; refused");
    return;
  }
  data_.subMeshes.resize(static_cast<std::size_t>(count));
  Changed();
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
  std::vector<int> out;
  if (!CheckReadable("triangles")) return out;
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    Debug::LogError(Describe() + ": sub-mesh " + std::to_string(subMesh) + " is out of range (" +
                    std::to_string(subMeshCount()) + " sub-meshes)");
    return out;
  }
  const auto& indices = data_.subMeshes[static_cast<std::size_t>(subMesh)];
  out.assign(indices.begin(), indices.end());
  return out;
}

int Mesh::GetIndexCount(int subMesh) const {
  // Gives 0 for a bad index without logging, and skips the readable check because a count exposes
  // no channel data.
  if (subMesh < 0 || subMesh >= subMeshCount()) return 0;
  return static_cast<int>(data_.subMeshes[static_cast<std::size_t>(subMesh)].size());
}

bool Mesh::SetTriangles(std::span<const int> triangles, int subMesh, bool calculateBounds) {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    Debug::LogError(Describe() + ": SetTriangles sub-mesh " + std::to_string(subMesh) + " is out of range (" +
                    std::to_string(subMeshCount()) + " sub-meshes); refused");
    return false;
  }
  // Seven indices leave a remainder of 1 and are refused. An empty list passes and empties the
  // sub-mesh.
  if (triangles.size() % 3 != 0) {
    Debug::LogError(Describe() + ": " + std::to_string(triangles.size()) +
                    " triangle indices are not a multiple of 3; refused");
    return false;
  }
  const int n = vertexCount();
  for (std::size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || triangles[i] >= n) {
      Debug::LogError(Describe() + ": triangle index " + std::to_string(i) + " names vertex " +
                      std::to_string(triangles[i]) + " of " + std::to_string(n) + "; refused");
      return false;
    }
  auto& indices = data_.subMeshes[static_cast<std::size_t>(subMesh)];
  indices.assign(triangles.begin(), triangles.end());
  if (calculateBounds) RecalculateBounds();
  Changed();
  return true;
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> out;
  if (!CheckReadable("triangles")) return out;
  // The lists are joined end to end, so the sub-mesh boundaries are lost. Use GetTriangles to keep
  // them apart.
  for (const auto& sub : data_.subMeshes) out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

bool Mesh::set_triangles(std::span<const int> triangles) {
  std::vector<std::vector<uint32_t>> previous = data_.subMeshes;
  // SetTriangles refuses an index that has no sub-mesh, so an empty one must exist first, even on
  // a mesh that had none. The old lists are saved beforehand and put back if the new list is
  // refused.
  data_.subMeshes.assign(1, {});
  if (!SetTriangles(triangles, 0, true)) {
    data_.subMeshes = std::move(previous);
    return false;
  }
  return true;
}

// --- blend shapes ---

bool Mesh::AddBlendShapeFrame(std::string_view shapeName, float frameWeight, std::span<const Vector3> deltaVertices,
                              std::span<const Vector3> deltaNormals, std::span<const Vector3> deltaTangents) {
  const std::string where = Describe() + ": blend shape '" + std::string(shapeName) + "'";
  if (shapeName.empty()) {
    Debug::LogError(Describe() + ": a blend shape needs a name; refused");
    return false;
  }
  const std::size_t n = data_.positions.size();
  if (deltaVertices.size() != n) {
    Debug::LogError(where + " has " + std::to_string(deltaVertices.size()) + " position deltas for " +
                    std::to_string(n) + " vertices; refused");
    return false;
  }
  if ((!deltaNormals.empty() && deltaNormals.size() != n) || (!deltaTangents.empty() && deltaTangents.size() != n)) {
    Debug::LogError(where + " has normal or tangent deltas of the wrong length (" + std::to_string(deltaNormals.size()) +
                    ", " + std::to_string(deltaTangents.size()) + " for " + std::to_string(n) +
                    " vertices); refused");
    return false;
  }
  for (const Vector3& d : deltaVertices)
    if (!Finite(d)) {
      Debug::LogError(where + " has a position delta that is not finite; refused");
      return false;
    }
  int index = GetBlendShapeIndex(shapeName);
  // back() relies on every shape having at least one frame, which holds for shapes made here
  // because the frame is added in the same call. A new shape compares against 0.
  float previous = index >= 0 ? data_.blendShapes[static_cast<std::size_t>(index)].frames.back().weight : 0.0f;
  // Weights must rise strictly: after a frame at 50, another 50 is refused and 100 is accepted.
  // Writing the test as a negated condition also refuses NaN, for which every comparison is false.
  if (!(frameWeight > previous && frameWeight <= 100.0f)) {
    Debug::LogError(where + " frame weight " + std::to_string(frameWeight) + " must lie above " +
                    std::to_string(previous) + " and at most 100; refused");
    return false;
  }
  BlendShapeFrame frame;
  frame.weight = frameWeight;
  frame.deltaVertices.assign(deltaVertices.begin(), deltaVertices.end());
  frame.deltaNormals.assign(deltaNormals.begin(), deltaNormals.end());
  frame.deltaTangents.assign(deltaTangents.begin(), deltaTangents.end());
  // The shape is created only after all checks have passed, so a refused first frame does not
  // leave a shape without frames.
  if (index < 0) {
    BlendShape shape;
    shape.name = std::string(shapeName);
    data_.blendShapes.push_back(std::move(shape));
    index = blendShapeCount() - 1;
  }
  data_.blendShapes[static_cast<std::size_t>(index)].frames.push_back(std::move(frame));
  Changed();
  return true;
}

std::string Mesh::GetBlendShapeName(int shapeIndex) const {
  if (shapeIndex < 0 || shapeIndex >= blendShapeCount()) {
    Debug::LogError(Describe() + ": blend shape " + std::to_string(shapeIndex) + " is out of range (" +
                    std::to_string(blendShapeCount()) + " shapes)");
    return {};
  }
  return data_.blendShapes[static_cast<std::size_t>(shapeIndex)].name;
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  // A linear search in order, so the first of several shapes with the same name is the one found.
  for (std::size_t i = 0; i < data_.blendShapes.size(); ++i)
    if (data_.blendShapes[i].name == shapeName) return static_cast<int>(i);
  return -1;
}

int Mesh::GetBlendShapeFrameCount(int shapeIndex) const {
  if (shapeIndex < 0 || shapeIndex >= blendShapeCount()) {
    Debug::LogError(Describe() + ": blend shape " + std::to_string(shapeIndex) + " is out of range (" +
                    std::to_string(blendShapeCount()) + " shapes)");
    return 0;
  }
  return static_cast<int>(data_.blendShapes[static_cast<std::size_t>(shapeIndex)].frames.size());
}

float Mesh::GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const {
  // A bad shape index yields a frame count of 0, so no frame index gets past this test and the
  // lookup below stays in range.
  if (frameIndex < 0 || frameIndex >= GetBlendShapeFrameCount(shapeIndex)) {
    Debug::LogError(Describe() + ": blend shape " + std::to_string(shapeIndex) + " has no frame " +
                    std::to_string(frameIndex));
    return 0.0f;
  }
  return data_.blendShapes[static_cast<std::size_t>(shapeIndex)].frames[static_cast<std::size_t>(frameIndex)].weight;
}

bool Mesh::GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::vector<Vector3>& deltaVertices,
                                      std::vector<Vector3>& deltaNormals, std::vector<Vector3>& deltaTangents) const {
  if (!CheckReadable("blend shape frames")) return false;
  if (frameIndex < 0 || frameIndex >= GetBlendShapeFrameCount(shapeIndex)) {
    if (shapeIndex >= 0 && shapeIndex < blendShapeCount())
      Debug::LogError(Describe() + ": blend shape " + std::to_string(shapeIndex) + " has no frame " +
                      std::to_string(frameIndex));
    return false;
  }
  const BlendShapeFrame& frame =
      data_.blendShapes[static_cast<std::size_t>(shapeIndex)].frames[static_cast<std::size_t>(frameIndex)];
  const std::size_t n = data_.positions.size();
  deltaVertices = frame.deltaVertices;
  deltaVertices.resize(n);
  deltaNormals = frame.deltaNormals;
  // A frame without normal deltas stores an empty array. Resizing the output gives callers one
  // entry per vertex without a special case.
  deltaNormals.resize(n);
  deltaTangents = frame.deltaTangents;
  deltaTangents.resize(n);
  return true;
}

void Mesh::ClearBlendShapes() {
  data_.blendShapes.clear();
  Changed();
}

// --- bounds and derived channels ---

void Mesh::RecalculateBounds() {
  // Starting from a zero box would pull the origin in: a lone vertex at (5, 5, 5) must give a box
  // at that point, not one reaching back to 0. The first finite position therefore seeds both
  // corners.
  bool any = false;
  Vector3 lo(0.0f), hi(0.0f);
  for (const Vector3& p : data_.positions) {
    if (!Finite(p)) continue;
    if (!any) {
      lo = hi = p;
      any = true;
    } else {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  // Reset first, so a mesh with no finite position does not keep its former box. The version does
  // not rise, as it follows the data and not the bounds.
  bounds_ = Bounds();
  if (any) bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  const std::size_t n = data_.positions.size();
  std::vector<Vector3> sum(n, Vector3(0.0f));
  for (const auto& sub : data_.subMeshes)
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      const Vector3& a = data_.positions[sub[i]];
      const Vector3& b = data_.positions[sub[i + 1]];
      const Vector3& c = data_.positions[sub[i + 2]];
      // The cross product is left unnormalized, since its length is twice the triangle's area and
      // so larger faces weigh more. Corners (0,0,0), (0,1,0), (1,0,0) give (0,0,-1).
      Vector3 face = glm::cross(b - a, c - a);
      // One NaN face would spoil the sum of each vertex it shares with good triangles, so it is
      // skipped whole.
      if (!Finite(face)) continue;
      sum[sub[i]] += face;
      sum[sub[i + 1]] += face;
      sum[sub[i + 2]] += face;
    }
  for (Vector3& v : sum) v = Vec3::Normalized(v);
  data_.normals = std::move(sum);
  Changed();
}

void Mesh::RecalculateTangents() {
  const std::size_t n = data_.positions.size();
  // A mesh without vertices has nothing to compute and returns silently. Only missing uv on a real
  // mesh is logged.
  if (data_.uv0.size() != n || n == 0) {
    if (n != 0) Debug::LogError(Describe() + ": RecalculateTangents needs uv; tangents left as they were");
    return;
  }
  std::vector<Vector3> tan1(n, Vector3(0.0f)), tan2(n, Vector3(0.0f));
  for (const auto& sub : data_.subMeshes)
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      uint32_t i0 = sub[i], i1 = sub[i + 1], i2 = sub[i + 2];
      Vector3 e1 = data_.positions[i1] - data_.positions[i0];
      Vector3 e2 = data_.positions[i2] - data_.positions[i0];
      Vector2 d1 = data_.uv0[i1] - data_.uv0[i0];
      Vector2 d2 = data_.uv0[i2] - data_.uv0[i0];
      // r is the signed area spanned by the uv edges, and is negative where the uv are mirrored.
      // Near zero the uv give no direction and the division would blow up, so the triangle is
      // skipped, and the negated test catches NaN as well.
      float r = d1.x * d2.y - d2.x * d1.y;
      if (!(std::fabs(r) > 1e-20f) || !std::isfinite(r)) continue;
      // Solves the two edges for the directions of rising u and v. With d1 (2,0) and d2 (0,1), r
      // is 2, so sdir is half of e1 and tdir is e2.
      Vector3 sdir = (e1 * d2.y - e2 * d1.y) / r;
      Vector3 tdir = (e2 * d1.x - e1 * d2.x) / r;
      if (!Finite(sdir) || !Finite(tdir)) continue;
      for (uint32_t k : {i0, i1, i2}) {
        tan1[k] += sdir;
        tan2[k] += tdir;
      }
    }
  std::vector<Vector4> out(n);
  for (std::size_t v = 0; v < n; ++v) {
    Vector3 normal = data_.normals.size() == n ? data_.normals[v] : Vector3(0.0f);
    // Removes the part of the summed direction that lies along the normal, leaving the tangent in
    // the surface: normal (0,0,1) and sum (1,0,1) give (1,0,0). Without normals a zero vector is
    // used and the sum passes unchanged, so recalculate normals first.
    Vector3 t = tan1[v] - normal * glm::dot(normal, tan1[v]);
    t = Vec3::Normalized(t);
    // A zero t means the triangles gave this vertex no usable direction, so one is derived from
    // the normal alone.
    if (t == Vector3(0.0f)) t = Vec3::Orthogonal(normal);
    // With normal (0,0,1) and t (1,0,0) the cross product is (0,1,0). A summed v direction of
    // (0,1,0) gives w 1, and a mirrored (0,-1,0) gives -1.
    float w = glm::dot(glm::cross(normal, t), tan2[v]) < 0.0f ? -1.0f : 1.0f;
    out[v] = Vector4(t, w);
  }
  data_.tangents = std::move(out);
  Changed();
}

void Mesh::Clear(bool /*keepVertexLayout*/) {
  // Replacing data_ would drop its name too, so the name is moved out and back. Skin and bind
  // poses go with the rest, while the readable flag stays as it was.
  std::string name = data_.name;
  data_ = MeshData();
  data_.name = std::move(name);
  bounds_ = Bounds();
  nonFinite_ = false;
  Changed();
}

}  // namespace engine
