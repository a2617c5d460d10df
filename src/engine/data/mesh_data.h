// The plain vertex and index data of a mesh (channels, sub-meshes, skin and
// blend shapes), as loaded from a model file or built in code; the Mesh asset
// holds one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Up to four bones per vertex: indices into the mesh's bind poses, with their
// weights (unused slots have weight 0).
struct BoneWeight {
  std::array<int, 4> boneIndex{0, 0, 0, 0};
  std::array<float, 4> weight{0.0f, 0.0f, 0.0f, 0.0f};
};

// One frame of a blend shape: the offsets reached at `weight` (0..100].
// deltaNormals and deltaTangents may be empty (no change).
struct BlendShapeFrame {
  float weight = 100.0f;
  std::vector<glm::vec3> deltaVertices;
  std::vector<glm::vec3> deltaNormals;
  std::vector<glm::vec3> deltaTangents;
};

struct BlendShape {
  std::string name;
  std::vector<BlendShapeFrame> frames;  // in increasing weight
};

// Every per-vertex channel but positions is optional: empty, or exactly one
// entry per vertex. Tangents carry the bitangent sign in w.
struct MeshData {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> tangents;
  std::vector<glm::vec4> colors;
  std::vector<glm::vec2> uv0;
  std::vector<glm::vec2> uv1;
  std::vector<BoneWeight> boneWeights;
  std::vector<glm::mat4> bindPoses;                // one per bone
  std::vector<std::vector<uint32_t>> subMeshes;    // triangle lists
  std::vector<BlendShape> blendShapes;

  size_t vertexCount() const { return positions.size(); }

  // True when the data is consistent: channel lengths match the vertex count,
  // positions are finite, each sub-mesh is a whole number of triangles with
  // indices in range, bone weights are finite and non-negative and name
  // existing bind poses, and blend shapes have unique non-empty names and
  // frames of full-length deltas with weights rising within (0, 100].
  // Otherwise false, with the first problem found described in `problem`.
  bool Validate(std::string& problem) const;
};

}  // namespace engine
