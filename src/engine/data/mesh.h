// Mesh: the geometry asset renderers draw and colliders read. It wraps a
// MeshData (every vertex channel, sub-meshes, skin, blend shapes) with the
// game-facing accessors, keeps it consistent (bad channel lengths,
// out-of-range indices and bad blend-shape frames are refused with an error
// naming the mesh) and holds the bounds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/bounds.h"
#include "engine/core/math/color.h"
#include "engine/core/math/matrix.h"
#include "engine/core/math/vector.h"
#include "engine/core/object.h"
#include "engine/data/mesh_data.h"

namespace engine {

enum class VertexAttribute { Position, Normal, Tangent, Color, TexCoord0, TexCoord1, BlendWeight, BlendIndices };

class Mesh : public Object {
 public:
  static constexpr const char* kTypeName = "Mesh";
  const char* TypeName() const override { return kTypeName; }

  Mesh() = default;
  explicit Mesh(std::string name) : Object(std::move(name)) {}
  // Takes the data when it validates (bounds are computed); otherwise logs
  // the problem and starts empty.
  explicit Mesh(MeshData data);
  // A full copy (a fresh object with the same name and contents).
  Mesh(const Mesh& other);

  // A copy in the runtime pool, named "<name>(Clone)".
  Mesh* Copy() const;

  // --- the whole data ---
  const MeshData& data() const { return data_; }
  // Replaces everything when `data` validates (the bounds are recalculated);
  // otherwise logs the problem and keeps the mesh as it was.
  bool SetData(MeshData data);

  int vertexCount() const { return static_cast<int>(data_.positions.size()); }
  // False once UploadMeshData(true) ran: game code can no longer read the
  // channels (reads log an error and give nothing); drawing still works.
  bool isReadable() const { return readable_; }
  void UploadMeshData(bool markNoLongerReadable);
  void MarkDynamic() {}
  bool HasVertexAttribute(VertexAttribute attribute) const;

  // --- vertex channels ---
  // Positions may change the vertex count: other channels are resized to
  // match (new entries zero) unless the triangles use vertices beyond the new
  // count, which is refused. A non-finite position is logged; triangles that
  // use it are not drawn.
  const std::vector<Vector3>& vertices() const;
  bool set_vertices(std::vector<Vector3> vertices);
  void GetVertices(std::vector<Vector3>& out) const { out = vertices(); }
  bool SetVertices(std::vector<Vector3> vertices) { return set_vertices(std::move(vertices)); }

  // The other channels are empty or exactly one entry per vertex; another
  // length is refused with an error.
  const std::vector<Vector3>& normals() const;
  bool set_normals(std::vector<Vector3> normals);
  const std::vector<Vector4>& tangents() const;
  bool set_tangents(std::vector<Vector4> tangents);
  std::vector<Color> colors() const;
  bool set_colors(std::span<const Color> colors);
  std::vector<Color32> colors32() const;
  bool set_colors32(std::span<const Color32> colors);
  const std::vector<Vector2>& uv() const;
  bool set_uv(std::vector<Vector2> uv);
  const std::vector<Vector2>& uv2() const;
  bool set_uv2(std::vector<Vector2> uv);
  // Channel 0 is uv, 1 is uv2; other channels are refused.
  bool GetUVs(int channel, std::vector<Vector2>& out) const;
  bool SetUVs(int channel, std::vector<Vector2> uvs);
  const std::vector<BoneWeight>& boneWeights() const;
  bool set_boneWeights(std::vector<BoneWeight> weights);
  const std::vector<Matrix4x4>& bindposes() const;
  void set_bindposes(std::vector<Matrix4x4> poses);

  // --- sub-meshes ---
  int subMeshCount() const { return static_cast<int>(data_.subMeshes.size()); }
  // Extra sub-meshes start empty; fewer drop the last ones.
  void set_subMeshCount(int count);
  std::vector<int> GetTriangles(int subMesh) const;
  // A list that is not whole triangles, or that names a vertex outside
  // 0..vertexCount-1, or a sub-mesh index out of range, is refused.
  bool SetTriangles(std::span<const int> triangles, int subMesh, bool calculateBounds = true);
  int GetIndexCount(int subMesh) const;
  // Every sub-mesh's triangles in order.
  std::vector<int> triangles() const;
  // One sub-mesh holding these triangles.
  bool set_triangles(std::span<const int> triangles);

  // --- blend shapes ---
  int blendShapeCount() const { return static_cast<int>(data_.blendShapes.size()); }
  // Adds a frame to the named shape (a new shape when none has the name).
  // Deltas: one per vertex; normals and tangents may be empty. The weight
  // must be above the shape's last frame and within (0, 100].
  bool AddBlendShapeFrame(std::string_view shapeName, float frameWeight, std::span<const Vector3> deltaVertices,
                          std::span<const Vector3> deltaNormals, std::span<const Vector3> deltaTangents);
  std::string GetBlendShapeName(int shapeIndex) const;
  // -1 when no shape has the name.
  int GetBlendShapeIndex(std::string_view shapeName) const;
  int GetBlendShapeFrameCount(int shapeIndex) const;
  float GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const;
  // Fills the three arrays (one entry per vertex; zeros where the frame has
  // no normal or tangent deltas). False with an error for a bad index.
  bool GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::vector<Vector3>& deltaVertices,
                                  std::vector<Vector3>& deltaNormals, std::vector<Vector3>& deltaTangents) const;
  void ClearBlendShapes();

  // --- bounds and derived channels ---
  const Bounds& bounds() const { return bounds_; }
  void set_bounds(const Bounds& bounds) { bounds_ = bounds; }
  // The box of the finite positions (zero when there are none).
  void RecalculateBounds();
  // Per vertex, the area-weighted sum of the normals of the triangles using
  // it (front faces clockwise); zero-area triangles add nothing.
  void RecalculateNormals();
  // From positions, normals and uv; w carries the bitangent sign so that
  // Cross(normal, tangent) * w points along increasing v. Needs uv.
  void RecalculateTangents();

  // Removes every vertex, triangle and blend shape (the name stays).
  void Clear(bool keepVertexLayout = true);

  // Rises with every change of the data (for caches that derive from it).
  std::uint64_t version() const { return version_; }
  // True when some position is NaN or infinite.
  bool hasNonFinitePositions() const { return nonFinite_; }

 private:
  std::string Describe() const;
  bool CheckReadable(const char* what) const;
  template <class T>
  bool ChannelFits(const std::vector<T>& channel, const char* what) const;
  template <class T>
  bool ChannelFits(std::span<const T> channel, const char* what) const;
  void Changed() { ++version_; }
  void ScanPositions(bool log);

  MeshData data_;
  Bounds bounds_;
  bool readable_ = true;
  bool nonFinite_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace engine
