/*
 * Checks the rules a Mesh keeps when its channels, triangles, blend shapes and derived data are
 * set, recalculated, copied or cleared. Nearly every test starts from the same four-vertex quad
 * and changes one thing, so the expected numbers can be worked out from the quad's corners.
 * Refused calls are checked three ways: the false result, the logged error text, and the earlier
 * contents still being in place. Vertices go in first, because the other channels are measured
 * against the vertex count.
 */
#include "engine/data/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/test_world.h"

namespace engine {
namespace {

using testing_support::TestWorld;

class MeshTest : public TestWorld {
 protected:
  // A unit quad in the x-y plane, clockwise seen from -z (its front).
  static Mesh MakeQuad() {
    Mesh m("quad");
    m.set_vertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    // Each uv equals the x and y of its vertex, so u grows along +x and v along +y; the tangent
    // test depends on this.
    m.set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    std::vector<int> tris{0, 1, 2, 0, 2, 3};
    m.set_triangles(tris);
    return m;
  }
};

TEST_F(MeshTest, ChannelsRoundTripAndBoundsFollowTriangles) {
  Mesh m = MakeQuad();
  EXPECT_EQ(m.vertexCount(), 4);
  EXPECT_EQ(m.subMeshCount(), 1);
  EXPECT_EQ(m.GetTriangles(0), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(m.bounds().center, Vector3(0.5f, 0.5f, 0.0f));
  EXPECT_EQ(m.bounds().size(), Vector3(1.0f, 1.0f, 0.0f));

  std::vector<Color32> c32{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {1, 2, 3, 4}};
  ASSERT_TRUE(m.set_colors32(c32));
  EXPECT_EQ(m.colors32(), c32);
  // Both colour accessors read one channel: byte 128 comes back as 128/255, about 0.502.
  EXPECT_FLOAT_EQ(m.colors()[1].a, 128.0f / 255.0f);
  ASSERT_TRUE(m.set_uv2({{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  std::vector<Vector2> uv;
  ASSERT_TRUE(m.GetUVs(1, uv));
  EXPECT_EQ(uv[3], Vector2(4, 4));
  EXPECT_TRUE(m.HasVertexAttribute(VertexAttribute::TexCoord1));
  EXPECT_FALSE(m.HasVertexAttribute(VertexAttribute::Tangent));
  // The list has the right length of four, so only the channel number can cause the refusal.
  EXPECT_FALSE(m.SetUVs(2, uv));
  EXPECT_TRUE(Logged(LogLevel::Error, "uv channel 2"));
}

TEST_F(MeshTest, MismatchedChannelsAndBadIndicesAreRefusedNamingTheMesh) {
  Mesh m = MakeQuad();
  // The setters run while this array is being filled, so all five errors are already logged when
  // the loop starts. Each list has a length other than four.
  struct Case {
    const char* what;
    bool ok;
  } cases[] = {
      {"normals", m.set_normals({{0, 0, -1}})},
      {"tangents", m.set_tangents(std::vector<Vector4>(5))},
      {"colors", m.set_colors(std::vector<Color>(3))},
      {"uv", m.set_uv(std::vector<Vector2>(2))},
      {"boneWeights", m.set_boneWeights(std::vector<BoneWeight>(1))},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.ok) << c.what;
    EXPECT_TRUE(Logged(LogLevel::Error, std::string("Mesh 'quad': ") + c.what)) << c.what;
  }
  EXPECT_EQ(m.uv().size(), 4u);  // the old channel stays

  // Four vertices allow indices 0 to 3, so 4 is the first one past the end.
  std::vector<int> outOfRange{0, 1, 4};
  std::vector<int> negative{0, -1, 2};
  std::vector<int> partial{0, 1};
  EXPECT_FALSE(m.SetTriangles(outOfRange, 0));
  EXPECT_TRUE(Logged(LogLevel::Error, "names vertex 4 of 4"));
  EXPECT_FALSE(m.SetTriangles(negative, 0));
  EXPECT_FALSE(m.SetTriangles(partial, 0));
  // This list is also incomplete, yet the error expected below is the one about the sub-mesh.
  EXPECT_FALSE(m.SetTriangles(partial, 3));
  EXPECT_TRUE(Logged(LogLevel::Error, "sub-mesh 3 is out of range"));
  EXPECT_EQ(m.GetTriangles(0).size(), 6u);

  // Fewer vertices than the triangles use is refused; more resizes the channels.
  EXPECT_FALSE(m.set_vertices({{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(m.vertexCount(), 4);
  // Growing from four to six keeps the triangles valid, and the uv channel is padded with zeros to
  // match.
  ASSERT_TRUE(m.set_vertices(std::vector<Vector3>(6, Vector3(0.0f))));
  EXPECT_EQ(m.uv().size(), 6u);
  EXPECT_EQ(m.uv()[5], Vector2(0.0f));
}

TEST_F(MeshTest, NonFinitePositionsAreLoggedAndLeftOutOfBounds) {
  Mesh m = MakeQuad();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(m.set_vertices({{0, 0, 0}, {0, 1, 0}, {nan, 1, 0}, {1, 0, 0}}));
  EXPECT_TRUE(m.hasNonFinitePositions());
  EXPECT_TRUE(Logged(LogLevel::Error, "vertex 2 is not a finite position"));
  m.RecalculateBounds();
  // Vertex 1 still supplies y = 1 and vertex 3 supplies x = 1, so the maximum is the same without
  // vertex 2.
  EXPECT_EQ(m.bounds().max(), Vector3(1.0f, 1.0f, 0.0f));
  m.RecalculateNormals();  // no NaN spreads into the normals of other triangles
  // Vertex 3 belongs only to triangle 0, 2, 3, which uses the NaN vertex, so nothing is added to
  // its normal and it stays zero.
  EXPECT_EQ(m.normals()[3], Vector3(0.0f));
  EXPECT_FALSE(std::isnan(m.normals()[0].x));

  MeshData bad;
  bad.positions = {{0, 0, 0}};
  bad.subMeshes = {{0, 0, 1}};
  EXPECT_FALSE(m.SetData(bad));
  EXPECT_TRUE(Logged(LogLevel::Error, "uses vertex 1 of 1"));
  EXPECT_EQ(m.vertexCount(), 4);
}

TEST_F(MeshTest, RecalculatedNormalsFaceTheClockwiseSideAndZeroAreaAddsNothing) {
  Mesh m = MakeQuad();
  m.RecalculateNormals();
  for (const Vector3& n : m.normals()) EXPECT_EQ(n, Vector3(0.0f, 0.0f, -1.0f));

  Mesh flat("flat");
  // The three points lie on one line, so the cross product of the edges is zero; normalizing it
  // blindly would give NaN.
  flat.set_vertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  std::vector<int> tri{0, 1, 2};
  flat.set_triangles(tri);
  flat.RecalculateNormals();
  EXPECT_EQ(flat.normals()[1], Vector3(0.0f));
}

TEST_F(MeshTest, RecalculatedTangentsFollowUAndSignBitangentAlongV) {
  Mesh m = MakeQuad();
  m.RecalculateNormals();
  m.RecalculateTangents();
  ASSERT_EQ(m.tangents().size(), 4u);
  for (const Vector4& t : m.tangents()) {
    EXPECT_NEAR(t.x, 1.0f, 1e-6f);
    // With normal (0, 0, -1) and tangent (1, 0, 0) the cross product is (0, -1, 0), so w must be
    // -1 for the bitangent to point along +y.
    Vector3 bitangent = glm::cross(Vector3(0, 0, -1), Vector3(t)) * t.w;
    EXPECT_NEAR(bitangent.y, 1.0f, 1e-6f);  // v grows along +y
  }
  // Mirrored uv flips the sign.
  m.set_uv({{1, 0}, {1, 1}, {0, 1}, {0, 0}});
  // Now u falls from 1 to 0 as x grows, so the tangent is -x. The normals from the earlier call
  // are still in use.
  m.RecalculateTangents();
  EXPECT_NEAR(m.tangents()[0].x, -1.0f, 1e-6f);
  Mesh noUv("bare");
  noUv.set_vertices({{0, 0, 0}});
  noUv.RecalculateTangents();
  EXPECT_TRUE(Logged(LogLevel::Error, "RecalculateTangents needs uv"));
}

TEST_F(MeshTest, BlendShapeFramesAreStoredReadAndValidated) {
  Mesh m = MakeQuad();
  std::vector<Vector3> dv(4, Vector3(0, 0, 1)), dn(4, Vector3(0, 1, 0));
  ASSERT_TRUE(m.AddBlendShapeFrame("bulge", 50.0f, dv, dn, {}));
  std::vector<Vector3> dv2(4, Vector3(0, 0, 3));
  // A known name appends a frame to that shape, so three calls give two shapes. The weight must
  // exceed the previous frame's 50.
  ASSERT_TRUE(m.AddBlendShapeFrame("bulge", 100.0f, dv2, {}, {}));
  ASSERT_TRUE(m.AddBlendShapeFrame("other", 100.0f, dv, {}, {}));
  EXPECT_EQ(m.blendShapeCount(), 2);
  EXPECT_EQ(m.GetBlendShapeIndex("other"), 1);
  EXPECT_EQ(m.GetBlendShapeIndex("none"), -1);
  EXPECT_EQ(m.GetBlendShapeName(0), "bulge");
  EXPECT_EQ(m.GetBlendShapeFrameCount(0), 2);
  EXPECT_FLOAT_EQ(m.GetBlendShapeFrameWeight(0, 1), 100.0f);
  std::vector<Vector3> v, n, t;
  ASSERT_TRUE(m.GetBlendShapeFrameVertices(0, 1, v, n, t));
  EXPECT_EQ(v[2], Vector3(0, 0, 3));
  // Deltas left out when adding a frame are read back as full-length zero lists, one entry per
  // vertex.
  EXPECT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0], Vector3(0.0f));  // this frame has no normal deltas
  EXPECT_EQ(t.size(), 4u);

  // Refused: weights not rising, out of range, short deltas, empty name.
  EXPECT_FALSE(m.AddBlendShapeFrame("bulge", 100.0f, dv, {}, {}));
  // The name is new, so the rising-weight rule cannot be what refuses 0 or 120; 100 was accepted
  // above.
  EXPECT_FALSE(m.AddBlendShapeFrame("x", 0.0f, dv, {}, {}));
  EXPECT_FALSE(m.AddBlendShapeFrame("x", 120.0f, dv, {}, {}));
  EXPECT_FALSE(m.AddBlendShapeFrame("x", 50.0f, std::vector<Vector3>(3), {}, {}));
  EXPECT_FALSE(m.AddBlendShapeFrame("", 50.0f, dv, {}, {}));
  // A refused first frame must not leave an empty shape "x" behind.
  EXPECT_EQ(m.blendShapeCount(), 2);
  EXPECT_FALSE(m.GetBlendShapeFrameVertices(5, 0, v, n, t));
  EXPECT_TRUE(Logged(LogLevel::Error, "blend shape 5 is out of range"));
  std::string problem;
  EXPECT_TRUE(m.data().Validate(problem)) << problem;
}

TEST_F(MeshTest, CopiesAreIndependentAndUnreadableMeshesRefuseReads) {
  Mesh* original = world().CreateAsset<Mesh>(MakeQuad());
  Mesh* copy = original->Copy();
  EXPECT_EQ(copy->name(), "quad(Clone)");
  EXPECT_NE(copy->GetInstanceID(), original->GetInstanceID());
  copy->set_vertices(std::vector<Vector3>(4, Vector3(9.0f)));
  EXPECT_EQ(original->vertices()[0], Vector3(0.0f));

  // Passing true ends reads through the channel accessors, which then return empty lists and log
  // an error, while data() keeps the positions.
  original->UploadMeshData(true);
  EXPECT_FALSE(original->isReadable());
  EXPECT_TRUE(original->vertices().empty());
  EXPECT_TRUE(Logged(LogLevel::Error, "not readable"));
  EXPECT_EQ(original->data().positions.size(), 4u);  // still drawable

  // The handle is taken while the copy is alive; after destruction it tests false, whereas the raw
  // pointer would dangle.
  Ref<Mesh> handle(copy);
  Object::DestroyImmediate(copy);
  EXPECT_FALSE(handle);

  Mesh cleared = MakeQuad();
  cleared.Clear();
  EXPECT_EQ(cleared.vertexCount(), 0);
  EXPECT_EQ(cleared.subMeshCount(), 0);
  EXPECT_EQ(cleared.name(), "quad");
}

}  // namespace
}  // namespace engine
