// Loads a glTF 2.0 model (.glb or .gltf with embedded buffers) into plain
// engine data: meshes with blend shapes and skins, materials, decoded images,
// the node tree and skins, converted to the engine's left-handed coordinates.
// docs/models.md describes the conversion.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/data/image_codec.h"
#include "engine/data/mesh_data.h"

namespace engine {

struct GltfMesh {
  MeshData data;                       // one sub-mesh per glTF primitive
  std::vector<int> subMeshMaterials;   // material index per sub-mesh, -1 for none
  std::vector<float> blendShapeWeights;  // default weights (0..100), one per blend shape, or empty
  int skin = -1;  // the skin whose inverse bind matrices became data.bindPoses, -1 for none
};

enum class GltfAlphaMode { Opaque, Mask, Blend };

struct GltfMaterial {
  std::string name;
  glm::vec4 baseColorFactor{1.0f};
  int baseColorTexture = -1;   // index into GltfModel::images, -1 for none
  int baseColorTexCoord = 0;   // 0 for uv0, 1 for uv1
  GltfAlphaMode alphaMode = GltfAlphaMode::Opaque;
  float alphaCutoff = 0.5f;
  bool doubleSided = false;
};

struct GltfImage {
  std::string name;
  ImageData image;  // RGBA8, row 0 at the bottom
};

struct GltfNode {
  std::string name;
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // (w, x, y, z)
  glm::vec3 scale{1.0f};
  int mesh = -1;
  int skin = -1;
  int parent = -1;
  std::vector<int> children;
};

struct GltfSkin {
  std::string name;
  std::vector<int> joints;               // node indices; bone i of a skinned mesh is node joints[i]
  int skeleton = -1;                     // node index, -1 when the file names none
  std::vector<glm::mat4> bindPoses;      // converted inverse bind matrices, one per joint
};

// One animated property of one node. Values are in engine space (as the
// node poses are): translations and scales 3 per key, rotations 4 (x, y, z,
// w), blend-shape weights one per blend shape of the node's mesh, 0..100.
// Cubic splines hold three groups per key: in-tangent, value, out-tangent.
enum class GltfAnimationPath { Translation, Rotation, Scale, Weights };
enum class GltfInterpolation { Step, Linear, CubicSpline };
struct GltfAnimationChannel {
  int node = -1;
  GltfAnimationPath path = GltfAnimationPath::Translation;
  GltfInterpolation interpolation = GltfInterpolation::Linear;
  int components = 3;  // numbers per key and group
  std::vector<float> times;
  std::vector<float> values;
};
struct GltfAnimation {
  std::string name;
  std::vector<GltfAnimationChannel> channels;
};

struct GltfModel {
  std::vector<GltfMesh> meshes;
  std::vector<GltfMaterial> materials;
  std::vector<GltfImage> images;
  std::vector<GltfNode> nodes;
  std::vector<GltfSkin> skins;
  std::vector<GltfAnimation> animations;
  std::vector<int> roots;  // root nodes of the default scene (all parentless nodes when there is no scene)
};

inline constexpr size_t kMaxModelBytes = size_t{256} << 20;

// Animations: a channel whose sampler is inconsistent (key times not
// ascending, a value count that does not fit the keys, an unknown target) is
// logged as "<sourceName>: animation ... channel ...: <problem>" and left
// out; the rest of the model loads.
// Fills `out` and returns true, or logs one error "<sourceName>: <problem>"
// and returns false, leaving `out` empty. Buffers and images must be embedded
// (the GLB binary chunk or base64 data URIs): references to other files are
// refused, so a loaded bundle never reads arbitrary paths.
bool LoadGltf(std::span<const uint8_t> bytes, std::string_view sourceName, GltfModel& out);

}  // namespace engine
