// Writes models as binary glTF 2.0 (.glb) through tinygltf: meshes in the
// engine's layout (MeshData, left-handed) with their sub-meshes, blend
// shapes and skins, a node tree and plain materials. The conversion is the
// inverse of the engine's loader (docs/models.md), so that loading a written
// file gives back the same data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/data/mesh_data.h"

namespace contentgen {

struct GlbNode {
  std::string name;
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // (w, x, y, z), engine space
  glm::vec3 scale{1.0f};
  int mesh = -1;
  int skin = -1;
  std::vector<int> children;
};

struct GlbSkin {
  std::string name;
  std::vector<int> joints;  // node indices; bone i of the mesh is joints[i]
  int skeleton = -1;
  // The bind poses come from the mesh that uses the skin.
  int bindPosesFromMesh = -1;
};

struct GlbMaterial {
  std::string name;
  glm::vec4 baseColor{1.0f};
  bool doubleSided = false;
};

// One animated property of a node, in engine space: "translation" and
// "scale" 3 values per key, "rotation" 4 (x, y, z, w), "weights" one per
// blend shape (0..100). CUBICSPLINE keys hold in-tangent, value, out-tangent.
struct GlbChannel {
  int node = -1;
  std::string path;                     // translation, rotation, scale, weights
  std::string interpolation = "LINEAR";  // STEP, LINEAR, CUBICSPLINE
  std::vector<float> times;
  std::vector<float> values;
};

struct GlbAnimation {
  std::string name;
  std::vector<GlbChannel> channels;
};

struct GlbModel {
  std::vector<engine::MeshData> meshes;
  // Material of each sub-mesh, per mesh (-1 or missing for none).
  std::vector<std::vector<int>> subMeshMaterials;
  std::vector<GlbMaterial> materials;
  std::vector<GlbNode> nodes;
  std::vector<GlbSkin> skins;
  std::vector<GlbAnimation> animations;
  std::vector<int> roots;
};

// A model of one root node `nodeName` showing `mesh`, all of it in one
// material `material` of `color`.
GlbModel OneMeshModel(engine::MeshData mesh, const std::string& nodeName, const std::string& material,
                      const glm::vec4& color);

// The .glb bytes; empty with *error set when the model is inconsistent.
std::vector<std::uint8_t> WriteGlb(const GlbModel& model, std::string* error);

}  // namespace contentgen
