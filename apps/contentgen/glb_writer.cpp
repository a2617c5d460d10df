/*
 * Converts an engine-space model into a tinygltf model and serialises it as one .glb. WriteGlb
 * goes through materials, meshes, nodes, skins, animations and the scene, keeping the input order
 * so that indices between them stay valid unchanged. Vertex, bind pose and key data pass through
 * Builder, which appends them to a single shared buffer and returns the index to refer to them by.
 * The change of handedness is applied along the way, as each value is copied. An inconsistency
 * found on the way ends the work with a message in *error and an empty result.
 */
#include "glb_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

// The same configuration as the engine's loader, which compiles tinygltf's
// implementation (writer included) into the data library.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace contentgen {
namespace {

// Engine space to glTF space: z mirrored.
glm::vec3 Mirror(const glm::vec3& v) { return {v.x, v.y, -v.z}; }
// Applies the mirror on both sides, so the result takes mirrored points to mirrored points. The
// mirror is its own inverse, so no inversion is needed. A translation of (1, 2, 3) becomes (1, 2,
// -3), while a z scale is negated twice and keeps its sign.
glm::mat4 MirrorMatrix(const glm::mat4& m) {
  glm::mat4 s(1.0f);
  s[2][2] = -1.0f;
  return s * m * s;
}

// Collects the binary data of the file. View appends raw bytes, Accessor describes them as typed
// elements, and Vec3 adds the mirror and bounds for vectors. Each returns an index into the
// model's own lists, which stays valid because entries are only ever appended.
class Builder {
 public:
  // View writes to buffer 0, so that buffer has to exist from the start.
  Builder() { model.buffers.emplace_back(); }

  // Copies the bytes into the shared buffer, so the caller's data may go away after the call.
  int View(const void* data, std::size_t bytes, int target) {
    // Padding to a multiple of 4 keeps floats and 32-bit indices aligned, as glTF requires. After
    // 6 bytes of 16-bit indices, two zeros follow and the next view starts at offset 8.
    std::vector<unsigned char>& bin = model.buffers[0].data;
    while (bin.size() % 4 != 0) bin.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    // Taken after the padding and before the insert, so it is where this data begins.
    view.byteOffset = bin.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    bin.insert(bin.end(), p, p + bytes);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size()) - 1;
  }

  // Gives each accessor a view of its own, tightly packed. The byte size follows from the types:
  // 10 float VEC3 elements take 10 * 4 * 3 = 120 bytes. The count is therefore in elements, not in
  // components or bytes, and data must hold that many.
  int Accessor(const void* data, std::size_t count, int componentType, int type, int target,
               std::vector<double> min = {}, std::vector<double> max = {}) {
    const std::size_t size = count * static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(componentType)) *
                             static_cast<std::size_t>(tinygltf::GetNumComponentsInType(type));
    tinygltf::Accessor a;
    a.bufferView = View(data, size, target);
    a.componentType = componentType;
    a.count = count;
    a.type = type;
    a.minValues = std::move(min);
    a.maxValues = std::move(max);
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
  }

  int Vec3(const std::vector<glm::vec3>& values, bool bounds, int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
    std::vector<float> flat;
    std::vector<double> lo(3, 0.0), hi(3, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Mirrored before the bounds are taken, since these must describe the written values: z from
      // 1 to 3 gives a minimum of -3 and a maximum of -1.
      const glm::vec3 v = Mirror(values[i]);
      for (int c = 0; c < 3; ++c) {
        flat.push_back(v[c]);
        // The first vector sets the bounds. Starting from the initial zeros would wrongly include
        // the origin.
        if (i == 0 || v[c] < lo[static_cast<std::size_t>(c)]) lo[static_cast<std::size_t>(c)] = v[c];
        if (i == 0 || v[c] > hi[static_cast<std::size_t>(c)]) hi[static_cast<std::size_t>(c)] = v[c];
      }
    }
    // Bounds are kept for positions, where glTF demands them, and left out elsewhere.
    if (!bounds) lo.clear(), hi.clear();
    return Accessor(flat.data(), values.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, target, lo, hi);
  }

  tinygltf::Model model;
};

// The vertices a sub-mesh uses, in increasing order, and its triangles renumbered.
struct Part {
  std::vector<std::uint32_t> vertices;
  // These number the entries of vertices, not the vertices of the mesh.
  std::vector<std::uint32_t> indices;
};

// Cuts a sub-mesh down to the vertices it uses. Triangles (7, 3, 9) and (9, 3, 4) give vertices 3,
// 4, 7, 9. Renumbered they are (2, 0, 3) and (3, 0, 1), and with the winding turned they are
// stored as (2, 3, 0) and (3, 1, 0).
Part Compact(const std::vector<std::uint32_t>& triangles) {
  Part part;
  part.vertices = triangles;
  std::sort(part.vertices.begin(), part.vertices.end());
  // std::unique removes only neighbouring duplicates, so the sort has to come first.
  part.vertices.erase(std::unique(part.vertices.begin(), part.vertices.end()), part.vertices.end());
  std::map<std::uint32_t, std::uint32_t> renumber;
  for (std::size_t i = 0; i < part.vertices.size(); ++i) renumber[part.vertices[i]] = static_cast<std::uint32_t>(i);
  // (a, b, c) clockwise from the front becomes (a, c, b), counter-clockwise.
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    part.indices.push_back(renumber[triangles[t]]);
    part.indices.push_back(renumber[triangles[t + 2]]);
    part.indices.push_back(renumber[triangles[t + 1]]);
  }
  return part;
}

// Picks a channel's values in the order of Part::vertices. Every attribute of a primitive must use
// this same order, because one index selects from all of them. The channel must reach the highest
// vertex listed.
template <class T>
std::vector<T> Gather(const std::vector<T>& channel, const std::vector<std::uint32_t>& vertices) {
  std::vector<T> out;
  out.reserve(vertices.size());
  for (std::uint32_t v : vertices) out.push_back(channel[v]);
  return out;
}

// Writes each sub-mesh as a primitive with its own vertex data, so a vertex shared by two
// sub-meshes is stored twice. Optional channels are left out when empty.
bool AddMesh(Builder& b, const engine::MeshData& mesh, const std::vector<int>& materials, std::string* error) {
  std::string problem;
  if (!mesh.Validate(problem)) {
    *error = "mesh '" + mesh.name + "': " + problem;
    return false;
  }
  tinygltf::Mesh out;
  out.name = mesh.name;
  for (std::size_t s = 0; s < mesh.subMeshes.size(); ++s) {
    const Part part = Compact(mesh.subMeshes[s]);
    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    // A sub-mesh beyond the list gets -1, which means no material.
    p.material = s < materials.size() ? materials[s] : -1;
    p.attributes["POSITION"] = b.Vec3(Gather(mesh.positions, part.vertices), true);
    if (!mesh.normals.empty()) p.attributes["NORMAL"] = b.Vec3(Gather(mesh.normals, part.vertices), false);
    if (!mesh.tangents.empty()) {
      std::vector<float> flat;
      for (std::uint32_t v : part.vertices) {
        const glm::vec4& t = mesh.tangents[v];
        // Mirroring reverses the direction of a cross product. Negating w makes up for it, so that
        // cross(normal, tangent) * w is the mirrored bitangent.
        flat.insert(flat.end(), {t.x, t.y, -t.z, -t.w});
      }
      p.attributes["TANGENT"] = b.Accessor(flat.data(), part.vertices.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    auto uv = [&](const std::vector<glm::vec2>& channel, const char* attribute) {
      if (channel.empty()) return;
      std::vector<float> flat;
      // The v axis runs the other way in glTF, so 0.25 becomes 0.75.
      for (std::uint32_t v : part.vertices) flat.insert(flat.end(), {channel[v].x, 1.0f - channel[v].y});
      p.attributes[attribute] = b.Accessor(flat.data(), part.vertices.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
    };
    uv(mesh.uv0, "TEXCOORD_0");
    uv(mesh.uv1, "TEXCOORD_1");
    if (!mesh.colors.empty()) {
      std::vector<float> flat;
      for (std::uint32_t v : part.vertices) {
        const glm::vec4& c = mesh.colors[v];
        flat.insert(flat.end(), {c.r, c.g, c.b, c.a});
      }
      p.attributes["COLOR_0"] = b.Accessor(flat.data(), part.vertices.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    if (!mesh.boneWeights.empty()) {
      std::vector<std::uint16_t> joints;
      std::vector<float> weights;
      for (std::uint32_t v : part.vertices) {
        const engine::BoneWeight& w = mesh.boneWeights[v];
        // Each vertex gets four joints and four weights, matching the VEC4 accessors below. Both
        // lists are filled in one loop so that slot i of one belongs to slot i of the other.
        for (int i = 0; i < 4; ++i) {
          joints.push_back(static_cast<std::uint16_t>(w.boneIndex[static_cast<std::size_t>(i)]));
          weights.push_back(w.weight[static_cast<std::size_t>(i)]);
        }
      }
      p.attributes["JOINTS_0"] = b.Accessor(joints.data(), part.vertices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                            TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
      p.attributes["WEIGHTS_0"] = b.Accessor(weights.data(), part.vertices.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                             TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    // One target per blend shape: its last (full) frame.
    for (const engine::BlendShape& shape : mesh.blendShapes) {
      const engine::BlendShapeFrame& frame = shape.frames.back();
      std::map<std::string, int> target;
      // Offsets are mirrored just like positions, since the mirror is linear. The 0 leaves the
      // view's target unset.
      target["POSITION"] = b.Vec3(Gather(frame.deltaVertices, part.vertices), true, 0);
      if (!frame.deltaNormals.empty()) target["NORMAL"] = b.Vec3(Gather(frame.deltaNormals, part.vertices), false, 0);
      if (!frame.deltaTangents.empty())
        target["TANGENT"] = b.Vec3(Gather(frame.deltaTangents, part.vertices), false, 0);
      p.targets.push_back(std::move(target));
    }
    // With 65535 vertices the highest index is 65534, which keeps 65535 unused. glTF reserves that
    // value in 16-bit indices for primitive restart. One more vertex switches to 32-bit indices.
    if (part.vertices.size() <= 0xFFFF) {
      std::vector<std::uint16_t> small(part.indices.begin(), part.indices.end());
      p.indices = b.Accessor(small.data(), small.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                             TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    } else {
      p.indices = b.Accessor(part.indices.data(), part.indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                             TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    }
    out.primitives.push_back(std::move(p));
  }
  if (!mesh.blendShapes.empty()) {
    tinygltf::Value::Array names;
    // glTF has no field for the names of morph targets, so they go into the customary extras entry
    // "targetNames". The order must be that of the targets in every primitive, as a name is
    // matched by position.
    for (const engine::BlendShape& shape : mesh.blendShapes) names.emplace_back(shape.name);
    tinygltf::Value::Object extras;
    extras["targetNames"] = tinygltf::Value(std::move(names));
    out.extras = tinygltf::Value(std::move(extras));
    // One weight per target, so the mesh starts in its undeformed shape.
    out.weights.assign(mesh.blendShapes.size(), 0.0);
  }
  b.model.meshes.push_back(std::move(out));
  return true;
}

}  // namespace

std::vector<std::uint8_t> WriteGlb(const GlbModel& model, std::string* error) {
  Builder b;
  b.model.asset.version = "2.0";
  b.model.asset.generator = "craft contentgen";

  for (const GlbMaterial& m : model.materials) {
    tinygltf::Material out;
    out.name = m.name;
    out.pbrMetallicRoughness.baseColorFactor = {m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a};
    out.doubleSided = m.doubleSided;
    b.model.materials.push_back(std::move(out));
  }
  for (std::size_t i = 0; i < model.meshes.size(); ++i) {
    // A named empty list, so the reference below has something to bind to when the mesh has no
    // material entry.
    const std::vector<int> none;
    const std::vector<int>& materials = i < model.subMeshMaterials.size() ? model.subMeshMaterials[i] : none;
    // Only the upper bound is an error, because -1 stands for no material.
    for (int m : materials)
      if (m >= static_cast<int>(model.materials.size())) {
        *error = "mesh '" + model.meshes[i].name + "' names material " + std::to_string(m) + ", which is not there";
        return {};
      }
    if (!AddMesh(b, model.meshes[i], materials, error)) return {};
  }

  // Counted from the input, not from the nodes written so far, so a node may name a child that
  // comes later in the list.
  const int nodeCount = static_cast<int>(model.nodes.size());
  for (const GlbNode& n : model.nodes) {
    tinygltf::Node out;
    out.name = n.name;
    // The default of -1 passes and means that the node has no mesh or skin.
    if (n.mesh >= static_cast<int>(model.meshes.size()) || n.skin >= static_cast<int>(model.skins.size())) {
      *error = "node '" + n.name + "' names a mesh or skin that is not there";
      return {};
    }
    out.mesh = n.mesh;
    out.skin = n.skin;
    for (int c : n.children)
      if (c < 0 || c >= nodeCount) {
        *error = "node '" + n.name + "' has a child " + std::to_string(c) + " that is not there";
        return {};
      }
    out.children = n.children;
    const glm::vec3 t = Mirror(n.translation);
    // Parts equal to glTF's defaults are left out. The mirror turns a z of 0 into -0, which still
    // compares equal to 0.
    if (t != glm::vec3(0.0f)) out.translation = {t.x, t.y, t.z};
    // Engine (w, x, y, z) to glTF (x, y, z, w) across the mirror: (-x, -y, z, w).
    if (n.rotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
      out.rotation = {-n.rotation.x, -n.rotation.y, n.rotation.z, n.rotation.w};
    // Scale needs no conversion: a factor along z is the same on either side of the mirror.
    if (n.scale != glm::vec3(1.0f)) out.scale = {n.scale.x, n.scale.y, n.scale.z};
    b.model.nodes.push_back(std::move(out));
  }

  for (const GlbSkin& s : model.skins) {
    tinygltf::Skin out;
    out.name = s.name;
    for (int j : s.joints)
      if (j < 0 || j >= nodeCount) {
        *error = "skin '" + s.name + "' names a joint that is not a node";
        return {};
      }
    out.joints = s.joints;
    out.skeleton = s.skeleton;
    // With -1 no matrices are written, and glTF then takes them as identity. Otherwise the mesh
    // must have one bind pose per joint, in joint order, since they are paired by position.
    if (s.bindPosesFromMesh >= 0) {
      if (s.bindPosesFromMesh >= static_cast<int>(model.meshes.size()) ||
          model.meshes[static_cast<std::size_t>(s.bindPosesFromMesh)].bindPoses.size() != s.joints.size()) {
        *error = "skin '" + s.name + "': the mesh's bind poses do not match its joints";
        return {};
      }
      std::vector<float> flat;
      for (const glm::mat4& m : model.meshes[static_cast<std::size_t>(s.bindPosesFromMesh)].bindPoses) {
        const glm::mat4 g = MirrorMatrix(m);
        // Column by column, the order glTF stores matrices in and the way glm indexes them, so a
        // translation ends up in elements 12 to 14. The bind poses already serve as inverse bind
        // matrices and are mirrored but not inverted.
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 4; ++r) flat.push_back(g[c][r]);
      }
      out.inverseBindMatrices =
          b.Accessor(flat.data(), s.joints.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
    }
    b.model.skins.push_back(std::move(out));
  }

  for (const GlbAnimation& a : model.animations) {
    tinygltf::Animation out;
    out.name = a.name;
    for (const GlbChannel& c : a.channels) {
      const bool weights = c.path == "weights";
      // Components per accessor element. Weights are written as single scalars, however many blend
      // shapes a key covers.
      const int width = weights ? 1 : c.path == "rotation" ? 4 : 3;
      // Refusing empty times here also keeps the division below from dividing by zero.
      if (c.node < 0 || c.node >= nodeCount || c.times.empty() ||
          (c.path != "translation" && c.path != "rotation" && c.path != "scale" && !weights)) {
        *error = "animation '" + a.name + "' has a channel on a missing node or path";
        return {};
      }
      const std::size_t groups = c.interpolation == "CUBICSPLINE" ? 3 : 1;
      // Derives the values per key and then checks that they divide evenly. Five LINEAR rotation
      // keys with 20 values give 4. With 21 the division still gives 4, but 5 * 4 is not 21 and
      // the channel is refused. Two CUBICSPLINE keys for two blend shapes need 2 * 3 * 2 = 12
      // values.
      const std::size_t per = c.values.size() / (c.times.size() * groups);
      if (per == 0 || c.values.size() != c.times.size() * groups * per || (!weights && per != static_cast<std::size_t>(width))) {
        *error = "animation '" + a.name + "' has a channel whose values do not fit its keys";
        return {};
      }
      // Engine space to glTF: translations mirror z, rotations (-x, -y, z, w), weights 0..1.
      std::vector<float> flat;
      // Steps through the values one group at a time. The tangents of a CUBICSPLINE key are groups
      // of their own and take the same conversion as the value, which holds because it is linear.
      for (std::size_t k = 0; k < c.values.size(); k += per) {
        if (weights) {
          // The engine's 0..100 becomes glTF's 0..1, so 75 is written as 0.75.
          for (std::size_t i = 0; i < per; ++i) flat.push_back(c.values[k + i] / 100.0f);
        } else if (width == 4) {
          flat.insert(flat.end(), {-c.values[k], -c.values[k + 1], c.values[k + 2], c.values[k + 3]});
        } else {
          const float zSign = c.path == "translation" ? -1.0f : 1.0f;
          flat.insert(flat.end(), {c.values[k], c.values[k + 1], c.values[k + 2] * zSign});
        }
      }
      // glTF requires the bounds of the key times. The search covers the whole list and does not
      // depend on its order.
      const float lo = *std::min_element(c.times.begin(), c.times.end());
      const float hi = *std::max_element(c.times.begin(), c.times.end());
      tinygltf::AnimationSampler sampler;
      sampler.input = b.Accessor(c.times.data(), c.times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0,
                                 {lo}, {hi});
      // The count is in elements: 20 rotation floats make 5 VEC4, while 12 weights stay 12
      // scalars.
      sampler.output = b.Accessor(flat.data(), weights ? flat.size() : flat.size() / static_cast<std::size_t>(width),
                                  TINYGLTF_COMPONENT_TYPE_FLOAT,
                                  weights ? TINYGLTF_TYPE_SCALAR : width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, 0);
      sampler.interpolation = c.interpolation;
      out.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      // Each channel has its own sampler, the one just added.
      channel.sampler = static_cast<int>(out.samplers.size()) - 1;
      channel.target_node = c.node;
      channel.target_path = c.path;
      out.channels.push_back(channel);
    }
    b.model.animations.push_back(std::move(out));
  }

  tinygltf::Scene scene;
  scene.name = "Scene";
  for (int r : model.roots)
    if (r < 0 || r >= nodeCount) {
      *error = "root " + std::to_string(r) + " is not a node";
      return {};
    }
  scene.nodes = model.roots;
  b.model.scenes.push_back(std::move(scene));
  // The only scene, so a viewer opens the file on it.
  b.model.defaultScene = 0;

  tinygltf::TinyGLTF writer;
  std::ostringstream stream;
  // The two flags turn pretty printing off and select the binary container.
  if (!writer.WriteGltfSceneToStream(&b.model, stream, false, true)) {
    *error = "tinygltf could not write the model";
    return {};
  }
  const std::string bytes = stream.str();
  return {bytes.begin(), bytes.end()};
}

// Takes the mesh by value and moves it in, so a caller that passes a temporary or moves its mesh
// avoids copying the vertex data.
GlbModel OneMeshModel(engine::MeshData mesh, const std::string& nodeName, const std::string& material,
                      const glm::vec4& color) {
  GlbModel model;
  model.meshes.push_back(std::move(mesh));
  model.materials.push_back({material, color, false});
  model.subMeshMaterials = {{0}};
  // The node's index, its mesh and the root are all 0 because each list holds a single entry.
  GlbNode node;
  node.name = nodeName;
  node.mesh = 0;
  model.nodes = {node};
  model.roots = {0};
  return model;
}

}  // namespace contentgen
