/*
 * Builds small glTF models in memory, loads them with LoadGltf and compares the result with values
 * worked out by hand. The loader changes conventions on the way: z is mirrored, triangle winding
 * is reversed, v is flipped and the primitives of a mesh share one vertex array. Fixture holds one
 * model that uses many features at once; the success test checks it as .gltf and .glb, and the
 * failure tests damage fresh copies of it. A failed load must leave the model empty and log
 * exactly one error that starts with the file name. The last test checks MeshData::Validate on its
 * own, without a file.
 */
#include "engine/data/gltf_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "fuzz/gltf_builder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using fixtures::GltfBuilder;

// The glTF matrix with entries 1..16 in file (column-major) order.
glm::mat4 CountingMatrix() {
  // Entry [c][r] is c * 4 + r + 1, so [2][0] is 9 and [0][2] is 3. Since the entries all differ, a
  // swapped index or a wrong sign shows up in a comparison.
  glm::mat4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(c * 4 + r + 1);
  return m;
}

std::vector<float> MatrixFloats(const glm::mat4& m) {
  std::vector<float> out;
  // The column is the outer loop because glTF stores matrices column by column.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out.push_back(m[c][r]);
  return out;
}

ImageData TwoByTwo() {
  ImageData image;
  image.width = image.height = 2;
  // Red, green, blue and a half-transparent white. The alpha of 128 shows whether transparency
  // survives the PNG.
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  return image;
}

// A skinned, morphing mesh of two primitives, a textured material, a node
// tree with a two-bone skin and a loose node outside the scene.
struct Fixture {
  GltfBuilder b;
  // This index and the next are kept so that the damage cases can find the image's view and the
  // position accessor in the document.
  int imageView = -1;
  int positionAccessor = -1;

  Fixture() {
    // Four corners of a unit square at z = 1. This has to stay the first accessor added, because
    // an expected error message below names it as accessor 0.
    const int positions = b.Floats({0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}, "VEC3", 3);
    const int normals = b.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int tangents = b.Floats({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}, "VEC4", 4);
    const int uvs = b.Floats({0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2);
    const int indices = b.AddAccessor(std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, "SCALAR", 1, 5123);
    // Four joint numbers for each vertex, matching the four weights below. They index the skin's
    // joint list, not the nodes: vertex 3 uses joint 1 with 0.75 and joint 0 with 0.25.
    const int joints = b.AddAccessor(std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4, 5121);
    const int weights = b.Floats({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 0.75f, 0.25f, 0, 0}, "VEC4", 4);
    // Moves only vertex 2, by 0.5 along z, so the mirrored delta can be told from the untouched
    // ones.
    const int morphPositions = b.Floats({0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0}, "VEC3", 3);
    const int morphNormals = b.Floats({0, 0.1f, 0.2f, 0, 0.1f, 0.2f, 0, 0.1f, 0.2f, 0, 0.1f, 0.2f}, "VEC3", 3);
    // The second primitive has three vertices and no normals, texture coordinates or joints, so
    // the loader has to fill those in to keep the shared arrays the same length.
    const int loosePositions = b.Floats({2, 0, -1, 3, 0, -1, 2, 1, -1}, "VEC3", 3);
    const int looseMorph = b.Floats({0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f}, "VEC3", 3);
    // Two matrices, one for each joint: a plain translation that is easy to read, then the
    // counting matrix, which shows what happens to each entry.
    std::vector<float> bind = MatrixFloats(glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 2)));
    const std::vector<float> counting = MatrixFloats(CountingMatrix());
    bind.insert(bind.end(), counting.begin(), counting.end());
    const int inverseBinds = b.Floats(bind, "MAT4", 16);
    positionAccessor = positions;

    const std::vector<uint8_t> png = EncodePNG(TwoByTwo());
    imageView = b.AddView(png.data(), png.size());

    // In nlohmann::json a braced list made up of pairs that start with a string becomes an object,
    // and other lists become arrays. The number of braces therefore decides the shape, and
    // removing one pair changes the document.
    b.doc["meshes"] = {{{"name", "Body"},
                        {"extras", {{"targetNames", {"Smile"}}}},
                        {"weights", {0.25}},
                        {"primitives",
                         {{{"attributes",
                            {{"POSITION", positions},
                             {"NORMAL", normals},
                             {"TANGENT", tangents},
                             {"TEXCOORD_0", uvs},
                             {"JOINTS_0", joints},
                             {"WEIGHTS_0", weights}}},
                           {"indices", indices},
                           {"material", 0},
                           {"targets", {{{"POSITION", morphPositions}, {"NORMAL", morphNormals}}}}},
                          {{"attributes", {{"POSITION", loosePositions}}},
                           {"targets", {{{"POSITION", looseMorph}}}}}}}}};
    // Translation, then rotation, then scale. The node stores it as a single matrix, so the loader
    // has to split it back into the three parts.
    const glm::mat4 boneMatrix = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(4, 5, 6)),
                                                        glm::radians(90.0f), glm::vec3(0, 1, 0)),
                                            glm::vec3(2.0f));
    const std::vector<float> boneFloats = MatrixFloats(boneMatrix);
    // 1 + 4 + 9 + 16 = 30, so dividing 1, 2, 3 and 4 by its root gives a unit quaternion whose
    // components all differ.
    const float q = 1.0f / std::sqrt(30.0f);
    // Root (0) holds Bone0 (1) and Body (3), and Bone0 holds Bone1 (2). Loose (4) has no parent
    // and is not in the scene.
    b.doc["nodes"] = {
        {{"name", "Root"}, {"translation", {1, 2, 3}}, {"rotation", {1 * q, 2 * q, 3 * q, 4 * q}}, {"children", {1, 3}}},
        {{"name", "Bone0"}, {"translation", {0, 1, 0}}, {"children", {2}}},
        {{"name", "Bone1"}, {"matrix", boneFloats}},
        {{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
        {{"name", "Loose"}},
    };
    b.doc["skins"] = {{{"name", "Rig"}, {"joints", {1, 2}}, {"skeleton", 1}, {"inverseBindMatrices", inverseBinds}}};
    b.doc["materials"] = {{{"name", "Paint"},
                           {"pbrMetallicRoughness",
                            {{"baseColorFactor", {0.5, 0.25, 1.0, 0.75}}, {"baseColorTexture", {{"index", 0}}}}},
                           {"alphaMode", "MASK"},
                           {"alphaCutoff", 0.3},
                           {"doubleSided", true}}};
    b.doc["textures"] = {{{"source", 0}}};
    b.doc["images"] = {{{"name", "wood"}, {"bufferView", imageView}, {"mimeType", "image/png"}}};
    b.doc["scenes"] = {{{"nodes", {0}}}};
    b.doc["scene"] = 0;
  }
};

class GltfLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetSink(nullptr);
    Log::StartCapture();
    std::string pattern = (fs::temp_directory_path() / "gltf_loader_test_XXXXXX").string();
    // mkdtemp replaces the X characters in pattern itself, so the folder's name can be read from
    // pattern only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the file and reads it back, as a bundle builder would.
  std::vector<uint8_t> RoundTripThroughFile(const char* name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is opened for reading.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator hands over raw bytes; the formatted stream iterator would skip those
    // that look like white space.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

void ExpectVec(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void ExpectMatrix(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "column " << c << " row " << r;
}

void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
  // q and -q are the same rotation, so the sign of the dot product is ignored.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// caller goes on with the next file.
void CheckFixtureModel(const GltfModel& model) {
  ASSERT_EQ(model.meshes.size(), 1u);
  const GltfMesh& mesh = model.meshes[0];
  const MeshData& data = mesh.data;
  EXPECT_EQ(data.name, "Body");
  // Four vertices of the square plus three of the loose triangle.
  ASSERT_EQ(data.vertexCount(), 7u);

  // z is mirrored; the second primitive's vertices follow the first's.
  ExpectVec(data.positions[1], {1, 0, -1});
  ExpectVec(data.positions[4], {2, 0, 1});
  ExpectVec(data.normals[0], {0, 0, -1});
  // Vertex 4 comes from the primitive without normals and gets zeros.
  ExpectVec(data.normals[4], {0, 0, 0});
  // The direction along x is untouched by the mirroring, while the handedness in w changes sign.
  EXPECT_EQ(data.tangents[0], glm::vec4(1, 0, 0, -1));
  // v becomes 1 - v: the file's (1, 0) turns into (1, 1), and (1, 1) into (1, 0).
  EXPECT_EQ(data.uv0[1], glm::vec2(1, 1));
  EXPECT_EQ(data.uv0[2], glm::vec2(1, 0));

  // Winding flipped, one sub-mesh per primitive, the second one offset.
  ASSERT_EQ(data.subMeshes.size(), 2u);
  // The last two corners of each triangle are swapped: 0 1 2 becomes 0 2 1, and 0 2 3 becomes 0 3
  // 2.
  EXPECT_EQ(data.subMeshes[0], (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
  // This primitive has no indices, so its vertices are taken in order as 0 1 2, moved up by the
  // four before them to 4 5 6 and then flipped.
  EXPECT_EQ(data.subMeshes[1], (std::vector<uint32_t>{4, 6, 5}));
  // -1 stands for a primitive that names no material.
  EXPECT_EQ(mesh.subMeshMaterials, (std::vector<int>{0, -1}));
  // In our clockwise convention cross(b - a, c - a) is the front normal: it
  // agrees with the converted normals.
  const std::vector<uint32_t>& tri = data.subMeshes[0];
  for (size_t i = 0; i < tri.size(); i += 3) {
    const glm::vec3 a = data.positions[tri[i]], b = data.positions[tri[i + 1]], c = data.positions[tri[i + 2]];
    // For the first triangle b - a is (1, 1, 0) and c - a is (1, 0, 0); their cross product is (0,
    // 0, -1), the same as the mirrored normal.
    ExpectVec(glm::normalize(glm::cross(b - a, c - a)), data.normals[tri[i]]);
  }

  ASSERT_EQ(data.blendShapes.size(), 1u);
  const BlendShape& shape = data.blendShapes[0];
  EXPECT_EQ(shape.name, "Smile");
  ASSERT_EQ(shape.frames.size(), 1u);
  // Weights run to 100 here and to 1 in glTF, so the mesh's 0.25 is expected as 25 further down.
  EXPECT_EQ(shape.frames[0].weight, 100.0f);
  ASSERT_EQ(shape.frames[0].deltaVertices.size(), 7u);
  ExpectVec(shape.frames[0].deltaVertices[0], {0, 0, 0});
  ExpectVec(shape.frames[0].deltaVertices[2], {0, 0, -0.5f});
  // Vertex 4 is the first one of the second primitive: the targets of both primitives are joined
  // into the single shape "Smile".
  ExpectVec(shape.frames[0].deltaVertices[4], {0.1f, 0.2f, -0.3f});
  ASSERT_EQ(shape.frames[0].deltaNormals.size(), 7u);
  ExpectVec(shape.frames[0].deltaNormals[0], {0, 0.1f, -0.2f});
  // The second primitive's target has no normals, so its part is zero. Tangent deltas appear in no
  // target, and then the array stays empty instead of being filled.
  ExpectVec(shape.frames[0].deltaNormals[5], {0, 0, 0});
  EXPECT_TRUE(shape.frames[0].deltaTangents.empty());
  EXPECT_EQ(mesh.blendShapeWeights, std::vector<float>{25.0f});

  ASSERT_EQ(data.boneWeights.size(), 7u);
  EXPECT_EQ(data.boneWeights[1].boneIndex, (std::array<int, 4>{0, 1, 0, 0}));
  EXPECT_EQ(data.boneWeights[1].weight, (std::array<float, 4>{0.5f, 0.5f, 0, 0}));
  EXPECT_EQ(data.boneWeights[3].boneIndex, (std::array<int, 4>{1, 0, 0, 0}));
  EXPECT_EQ(data.boneWeights[3].weight, (std::array<float, 4>{0.75f, 0.25f, 0, 0}));
  // The loose triangle has no joints, so its vertices carry zero weights just to keep the array at
  // seven entries.
  EXPECT_EQ(data.boneWeights[5].weight, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(mesh.skin, 0);
  ASSERT_EQ(data.bindPoses.size(), 2u);
  ExpectMatrix(data.bindPoses[0], glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, -2)));
  // Mirroring z negates the entries with exactly one z index.
  glm::mat4 mirrored = CountingMatrix();
  // Index 2 is skipped because entry [2][2] is mirrored twice and keeps its sign. In numbers, 9
  // and 3 turn negative and 11 stays.
  for (int i = 0; i < 4; ++i)
    if (i != 2) {
      mirrored[2][i] = -mirrored[2][i];
      mirrored[i][2] = -mirrored[i][2];
    }
  ExpectMatrix(data.bindPoses[1], mirrored);

  ASSERT_EQ(model.nodes.size(), 5u);
  EXPECT_EQ(model.roots, std::vector<int>{0});
  const GltfNode& root = model.nodes[0];
  EXPECT_EQ(root.name, "Root");
  EXPECT_EQ(root.children, (std::vector<int>{1, 3}));
  EXPECT_EQ(root.parent, -1);
  ExpectVec(root.translation, {1, 2, -3});
  const float q = 1.0f / std::sqrt(30.0f);
  // glm::quat takes w first, while the file stores x, y, z, w. Mirroring z negates x and y and
  // keeps z and w.
  ExpectSameRotation(root.rotation, glm::quat(4 * q, -1 * q, -2 * q, 3 * q));
  EXPECT_EQ(model.nodes[1].children, std::vector<int>{2});
  EXPECT_EQ(model.nodes[2].parent, 1);
  const GltfNode& bone = model.nodes[2];
  ExpectVec(bone.translation, {4, 5, -6});
  ExpectVec(bone.scale, {2, 2, 2});
  // Mirroring z reverses a turn about y, so the file's 90 degrees become -90.
  ExpectSameRotation(bone.rotation, glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
  EXPECT_EQ(model.nodes[3].mesh, 0);
  EXPECT_EQ(model.nodes[3].skin, 0);
  // Loose is loaded like the other nodes and has no parent, yet it is missing from the roots above
  // because the scene does not list it.
  EXPECT_EQ(model.nodes[4].parent, -1);

  ASSERT_EQ(model.skins.size(), 1u);
  EXPECT_EQ(model.skins[0].name, "Rig");
  EXPECT_EQ(model.skins[0].joints, (std::vector<int>{1, 2}));
  EXPECT_EQ(model.skins[0].skeleton, 1);

  ASSERT_EQ(model.materials.size(), 1u);
  const GltfMaterial& material = model.materials[0];
  EXPECT_EQ(material.name, "Paint");
  EXPECT_EQ(material.baseColorFactor, glm::vec4(0.5f, 0.25f, 1.0f, 0.75f));
  EXPECT_EQ(material.baseColorTexture, 0);
  EXPECT_EQ(material.alphaMode, GltfAlphaMode::Mask);
  EXPECT_FLOAT_EQ(material.alphaCutoff, 0.3f);
  EXPECT_TRUE(material.doubleSided);

  ASSERT_EQ(model.images.size(), 1u);
  EXPECT_EQ(model.images[0].name, "wood");
  // PNG loses nothing, so the pixels have to match exactly and in the same row order.
  EXPECT_EQ(model.images[0].image.rgba, TwoByTwo().rgba);
}

TEST_F(GltfLoaderTest, GltfAndGlbLoadIntoEngineCoordinates) {
  const Fixture fixture;
  const std::pair<const char*, std::vector<uint8_t>> files[] = {{"body.gltf", fixture.b.Gltf()},
                                                                {"body.glb", fixture.b.Glb()}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    GltfModel model;
    ASSERT_TRUE(LoadGltf(RoundTripThroughFile(name, bytes), name, model));
    CheckFixtureModel(model);
  }
  // Nothing is cleared between the two files, so this covers both.
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 0);
}

TEST_F(GltfLoaderTest, StripsFansAndMissingNamesAndScenes) {
  GltfBuilder b;
  const int positions = b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3", 3);
  const int morph = b.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
  json strip = {{"attributes", {{"POSITION", positions}}}, {"mode", 5}};
  // Two targets and no targetNames, which makes the loader number the shapes itself. The fan has
  // no targets.
  strip["targets"] = json::array({json{{"POSITION", morph}}, json{{"POSITION", morph}}});
  const json fan = {{"attributes", {{"POSITION", positions}}}, {"mode", 6}};
  b.doc["meshes"] = json::array({json{{"primitives", json::array({strip, fan})}}});
  // Node 0 holds node 1, node 2 stands alone, and the document names no scene.
  b.doc["nodes"] = {{{"mesh", 0}, {"children", {1}}}, json::object(), json::object()};
  GltfModel model;
  ASSERT_TRUE(LoadGltf(b.Glb(), "strip.glb", model));
  const MeshData& data = model.meshes[0].data;
  // Strip 0 1 2 3 gives (0 1 2) (1 3 2); the fan 0 1 2 3 gives (1 2 0) (2 3 0); each is then flipped.
  EXPECT_EQ(data.subMeshes[0], (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
  // The fan's vertices start at 4: 1 2 0 is flipped to 1 0 2 and becomes 5 4 6, and 2 3 0 becomes
  // 6 4 7.
  EXPECT_EQ(data.subMeshes[1], (std::vector<uint32_t>{5, 4, 6, 6, 4, 7}));
  ASSERT_EQ(data.blendShapes.size(), 2u);
  EXPECT_EQ(data.blendShapes[0].name, "shape0");
  EXPECT_EQ(data.blendShapes[1].name, "shape1");
  ExpectVec(data.blendShapes[1].frames[0].deltaVertices[3], {0, 0, -1});
  // Vertex 7 is the fan's last one, and without targets it does not move.
  ExpectVec(data.blendShapes[1].frames[0].deltaVertices[7], {0, 0, 0});
  EXPECT_TRUE(data.boneWeights.empty());
  EXPECT_TRUE(model.meshes[0].blendShapeWeights.empty());
  // Without a scene, every parentless node is a root.
  EXPECT_EQ(model.roots, (std::vector<int>{0, 2}));
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 0);
}

TEST_F(GltfLoaderTest, TruncatedGlbFailsWithOneError) {
  const std::vector<uint8_t> glb = Fixture().b.Glb();
  // The cuts fall around the format's own borders: the file header ends at 12 bytes and the first
  // chunk's header at 20, so 19 is one byte short of it. The last three cut into the contents.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{12}, size_t{19}, size_t{20}, size_t{64}, glb.size() / 2,
                     glb.size() - 4, glb.size() - 1}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Log::ClearCaptured();
    GltfModel model;
    EXPECT_FALSE(LoadGltf(std::span(glb.data(), cut), "cut.glb", model));
    // The model must come back empty and not half filled.
    EXPECT_TRUE(model.meshes.empty() && model.nodes.empty() && model.images.empty());
    EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 1);
    EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "cut.glb: "));
  }
  // The log is cleared at the start of each pass, so this looks at the last cut only, the one that
  // lacks a single byte.
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "cut.glb: truncated GLB data"));
}

TEST_F(GltfLoaderTest, MalformedModelsFailWithOneErrorNamingTheProblem) {
  struct Case {
    const char* name;
    // Edits the fixture's document or buffer before it is written out.
    std::function<void(Fixture&)> damage;
    // A part of the expected message, not the whole of it.
    const char* problem;
    std::function<void(std::vector<uint8_t>&)> rewrite = nullptr;  // applied to the written .gltf text
  };
  // Each case breaks one thing, so the message can be matched to it. The damaged image has one
  // byte inverted 20 bytes into the PNG, which lies in the height stored by its first chunk. A
  // node may have one parent only, so giving node 3 to Loose as well as to Root is an error.
  const Case cases[] = {
      {"external buffer", [](Fixture&) {}, "buffer 0 refers to the outside file 'body.bin'",
       [](std::vector<uint8_t>& bytes) {
         json doc = json::parse(bytes);
         doc["buffers"][0]["uri"] = "body.bin";
         const std::string text = doc.dump();
         bytes.assign(text.begin(), text.end());
       }},
      {"external image", [](Fixture& f) { f.b.doc["images"][0] = {{"uri", "wood.png"}}; },
       "image 0 refers to the outside file 'wood.png'"},
      {"image view past its buffer", [](Fixture& f) { f.b.doc["bufferViews"][f.imageView]["byteLength"] = 1u << 30; },
       "image 0: buffer view"},
      {"damaged image",
       [](Fixture& f) { f.b.bin[f.b.doc["bufferViews"][f.imageView]["byteOffset"].get<size_t>() + 20] ^= 0xFF; },
       "bad.gltf: image 0 'wood': bad PNG data"},
      {"too many positions", [](Fixture& f) { f.b.doc["accessors"][f.positionAccessor]["count"] = 1000; },
       "POSITION (accessor 0) holds 1000 elements"},
      {"index out of range",
       [](Fixture& f) {
         // The first primitive has vertices 0 to 3, so 7 is out of range. The check counts that
         // primitive's own vertices, as "7 of 4" shows.
         f.b.doc["meshes"][0]["primitives"][0]["indices"] =
             f.b.AddAccessor(std::vector<uint16_t>{0, 1, 7}, "SCALAR", 1, 5123);
       },
       "primitive 0 uses vertex 7 of 4"},
      {"node loop",
       [](Fixture& f) {
         // Takes Bone0 away from Root first. Otherwise Bone0 would have two parents once Bone1
         // claims it, and that is a different error from the loop 1, 2, 1 meant here.
         f.b.doc["nodes"][0]["children"] = {3};
         f.b.doc["nodes"][2]["children"] = {1};
       },
       "the node tree has a loop"},
      {"two parents", [](Fixture& f) { f.b.doc["nodes"][4]["children"] = {3}; }, "node 3 has more than one parent"},
      {"lines", [](Fixture& f) { f.b.doc["meshes"][0]["primitives"][0]["mode"] = 1; }, "drawing mode 1"},
      {"missing material", [](Fixture& f) { f.b.doc["meshes"][0]["primitives"][0]["material"] = 5; },
       "uses material 5"},
      {"bad joint", [](Fixture& f) { f.b.doc["skins"][0]["joints"] = {1, 9}; }, "skin 0 'Rig' uses joint node 9"},
      {"deep extras",
       [](Fixture& f) {
         json deep = json::array();
         // Each pass wraps the value in one more array, giving about 200 levels against a limit of
         // 64. The explicit json::array makes sure that a new level is added and the value is not
         // merely copied.
         for (int i = 0; i < 200; ++i) deep = json::array({deep});
         f.b.doc["extras"] = deep;
       },
       "nested deeper than 64 levels"},
      {"required extension", [](Fixture& f) { f.b.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
       "requires the extension 'KHR_draco_mesh_compression', which is not supported"},
      {"cut json", [](Fixture&) {}, "bad JSON", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() / 2); }},
      {"no asset", [](Fixture& f) { f.b.doc.erase("asset"); }, "bad glTF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps the damage from adding up.
    Fixture fixture;
    c.damage(fixture);
    std::vector<uint8_t> bytes = fixture.b.Gltf();
    // Most cases leave rewrite null, and calling an empty std::function would throw.
    if (c.rewrite) c.rewrite(bytes);
    Log::ClearCaptured();
    GltfModel model;
    EXPECT_FALSE(LoadGltf(bytes, "bad.gltf", model));
    EXPECT_TRUE(model.meshes.empty() && model.nodes.empty());
    // Has to be an ASSERT: the messages below read the last captured entry, which needs a log that
    // is not empty.
    ASSERT_EQ(Log::CapturedCount(LogLevel::Error), 1);
    EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "bad.gltf: ")) << Log::Captured().back().text;
    EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, c.problem)) << Log::Captured().back().text;
  }
}

TEST_F(GltfLoaderTest, SmallFilesCannotUnpackIntoHugeMeshes) {
  // Accessors are bounded by their buffers, but one accessor can be used many
  // times: by many primitives, or as many blend shapes spanning a big mesh.
  struct Case {
    const char* name;
    // How many primitives use the big accessor.
    int primitives;
    // How many blend shapes the small primitive carries. Each one needs a delta for every vertex
    // of the mesh, not just for the three it moves.
    int targets;
  };
  // The first case unpacks to 100 * 79998 + 3 = 7999803 vertices. The second has only 80001
  // vertices, but a thousand shapes turn them into 80001000 deltas.
  const Case cases[] = {{"shared by primitives", 100, 0}, {"many shapes on a big mesh", 1, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GltfBuilder b;
    const int one = b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    // 79998 zero positions without a buffer view: allowed, under a megabyte.
    b.doc["accessors"].push_back({{"componentType", 5126}, {"count", 79998}, {"type", "VEC3"}});
    // The accessor was added to the document by hand and not through the builder, so its index is
    // taken from the array's size.
    const int many = static_cast<int>(b.doc["accessors"].size()) - 1;
    json primitives = json::array();
    for (int i = 0; i < c.primitives; ++i) primitives.push_back({{"attributes", {{"POSITION", many}}}});
    json small = {{"attributes", {{"POSITION", one}}}};
    small["targets"] = json::array();
    for (int i = 0; i < c.targets; ++i) small["targets"].push_back({{"POSITION", one}});
    primitives.push_back(small);
    b.doc["meshes"] = json::array({json{{"primitives", primitives}}});
    Log::ClearCaptured();
    GltfModel model;
    EXPECT_FALSE(LoadGltf(b.Glb(), "bomb.glb", model));
    EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 1);
    EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "bomb.glb: the meshes unpack to more than"));
  }
}

TEST(MeshDataTest, ValidateNamesTheFirstInconsistency) {
  // One triangle with one bone and one shape. The two empty lists in the shape's frame are its
  // normal and tangent deltas, which may be left out.
  MeshData base;
  base.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  base.subMeshes = {{0, 1, 2}};
  base.bindPoses = {glm::mat4(1.0f)};
  base.boneWeights = std::vector<BoneWeight>(3);
  base.blendShapes = {{"Smile", {{100.0f, std::vector<glm::vec3>(3), {}, {}}}}};
  std::string problem;
  // The base has to be valid, or a case below could fail for a reason other than its own damage.
  ASSERT_TRUE(base.Validate(problem)) << problem;

  struct Case {
    const char* name;
    std::function<void(MeshData&)> damage;
    const char* problem;
  };
  // Limits are exclusive: with three vertices index 3 is refused, and with one bind pose so is
  // bone 1. The last case inserts a copy of the only frame, so both have weight 100; equal weights
  // are refused, which means that they have to rise strictly.
  const Case cases[] = {
      {"short normals", [](MeshData& m) { m.normals.resize(2); }, "normals has 2 entries for 3 vertices"},
      {"partial triangle", [](MeshData& m) { m.subMeshes[0].push_back(0); }, "not a multiple of 3"},
      {"index past the end", [](MeshData& m) { m.subMeshes[0][1] = 3; }, "uses vertex 3 of 3"},
      {"unknown bone", [](MeshData& m) { m.boneWeights[1] = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}; }, "names bone 1 of 1"},
      {"nan position", [](MeshData& m) { m.positions[2].y = std::nanf(""); }, "position 2 is not finite"},
      {"duplicate shape", [](MeshData& m) { m.blendShapes.push_back(m.blendShapes[0]); }, "'Smile' appears twice"},
      {"short deltas", [](MeshData& m) { m.blendShapes[0].frames[0].deltaVertices.pop_back(); }, "2 position deltas"},
      {"falling weights",
       [](MeshData& m) { m.blendShapes[0].frames.insert(m.blendShapes[0].frames.begin() + 1, m.blendShapes[0].frames[0]); },
       "frame 1 has weight 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData mesh = base;
    c.damage(mesh);
    EXPECT_FALSE(mesh.Validate(problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace engine
