/*
 * Checks world centres, posed copies of skinned meshes, world bounds of renderer lists and the
 * clearing of mesh channels. The fixtures build small meshes in code, hang them on renderers in a
 * test world and compare the results with positions worked out by hand. Both skinned fixtures
 * depend on one order: bind poses are taken while the bones are at rest and the bones move
 * afterwards, so that movement is the pose the tests expect. Error checks read the captured log,
 * where messages from earlier in a test still count until they are cleared.
 */
#include "sculpt/mesh_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/math.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "sculpt_meshes.h"
#include "testing/test_world.h"

namespace {

using engine::Bounds;
using engine::BoneWeight;
using engine::GameObject;
using engine::LogLevel;
using engine::Mesh;
namespace Quat = engine::Quat;
using engine::Renderer;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using engine::Vector3;

// Each axis is compared by itself, so the failing line tells which one is off. A tolerance of 0
// asks for exact equality, and a NaN fails at any tolerance.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class MeshHelperTest : public testing_support::TestWorld {
 protected:
  // Takes the vertices three at a time as triangles, in the order given. One or two left over stay
  // in the mesh without a triangle: five vertices give only (0, 1, 2), because 3 + 2 < 5 is false.
  Mesh* MakeMesh(const std::vector<Vector3>& vertices, const char* name = "mesh") {
    Mesh* m = world().CreateAsset<Mesh>(name);
    m->set_vertices(vertices);
    std::vector<int> tris;
    for (int i = 0; i + 2 < static_cast<int>(vertices.size()); i += 3) tris.insert(tris.end(), {i, i + 1, i + 2});
    m->set_triangles(tris);
    return m;
  }
  Mesh* Cube(float size = 1.0f) { return world().CreateAsset<Mesh>(sculpt_test::CubeData(size)); }

  // A null mesh leaves out the MeshFilter altogether, which gives a renderer with nothing to
  // measure.
  engine::MeshRenderer* Plain(Mesh* mesh, const Vector3& position, int layer = 0) {
    GameObject* go = GameObject::Create("Plain");
    go->set_layer(layer);
    go->transform()->set_position(position);
    if (mesh) go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
    return go->AddComponent<engine::MeshRenderer>();
  }
};

TEST_F(MeshHelperTest, WorldCenterOfTheTransformedBox) {
  // The vertices span (0, 0, 0) to (2, 1, 1), so the local centre is (1, 0.5, 0.5); the transform
  // then applies scale, turn and offset to it.
  Mesh* box = MakeMesh({{0, 0, 0}, {2, 1, 1}, {2, 0, 1}, {0, 1, 0}, {2, 1, 0}, {0, 0, 1}});
  Transform* t = GameObject::Create("Holder")->transform();
  t->set_position(Vector3(3, 0, 0));
  t->set_rotation(Quat::Euler(0, 90, 0));
  t->set_localScale(Vector3(2, 2, 2));
  ExpectNear(MeshHelper::GetMeshWorldCenter(box, t), t->TransformPoint(Vector3(1, 0.5f, 0.5f)), 1e-5f, "box");

  // Without a transform the result is the origin. With a transform but no mesh, or a mesh without
  // vertices, it is the transform's own position.
  EXPECT_EQ(MeshHelper::GetMeshWorldCenter(box, nullptr), Vector3(0.0f));
  EXPECT_EQ(MeshHelper::GetMeshWorldCenter(nullptr, t), t->position());
  EXPECT_EQ(MeshHelper::GetMeshWorldCenter(world().CreateAsset<Mesh>("empty"), t), t->position());
}

// A triangle skinned to two bones under a moved and turned figure. Bind
// poses are taken at rest; then bone 0 moves one unit along x and bone 1
// (at y = 2) turns 90 degrees about z and moves 40 units along z.
class PosedMeshTest : public MeshHelperTest {
 protected:
  void SetUp() override {
    MeshHelperTest::SetUp();
    figure = GameObject::Create("Figure");
    figure->transform()->SetPositionAndRotation(Vector3(5, 0, 0), Quat::Euler(0, 90, 0));
    bone0 = GameObject::Create("Bone0")->transform();
    bone0->SetParent(figure->transform(), false);
    bone1 = GameObject::Create("Bone1")->transform();
    bone1->SetParent(figure->transform(), false);
    bone1->set_localPosition(Vector3(0, 2, 0));
    spare = GameObject::Create("Spare")->transform();

    mesh = world().CreateAsset<Mesh>("skinned");
    // Only vertex 0 gets varying influences; the other two show that its influences do not leak
    // into their positions.
    mesh->set_vertices({vertex, {0, 1, 0}, {1, 0, 0}});
    mesh->set_normals(std::vector<Vector3>(3, Vector3(0, 0, -1)));
    mesh->set_subMeshCount(2);
    mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0);
    mesh->SetTriangles(std::vector<int>{0, 2, 1}, 1);
    // Bind poses take the figure's space to each bone's; a third one has no
    // bone, for influences that name none.
    const engine::Matrix4x4 toWorld = figure->transform()->localToWorldMatrix();
    // Must run before the bones move below. Taken afterwards, the bind poses would cancel the
    // movement and the posed mesh would equal the rest mesh.
    mesh->set_bindposes({bone0->worldToLocalMatrix() * toWorld, bone1->worldToLocalMatrix() * toWorld,
                         spare->worldToLocalMatrix() * toWorld});

    skin = figure->AddComponent<SkinnedMeshRenderer>();
    skin->set_sharedMesh(mesh);
    // Two bones against three bind poses: index 2 has a bind pose but lies past the end of this
    // list.
    skin->set_bones({bone0, bone1});

    bone0->set_localPosition(Vector3(1, 0, 0));
    // The long way along z makes tiny weights visible: 0.00005 of a position near z = 40.75 is
    // about 0.002, far above the 1e-5 tolerance of the comparisons.
    bone1->set_localPosition(Vector3(0, 2, 40));
    bone1->set_localRotation(Quat::Euler(0, 0, 90));
  }

  // Vertex 0 with these influences; the other two follow bone 0.
  void Weigh(std::array<int, 4> bones, std::array<float, 4> weights) {
    std::vector<BoneWeight> all(3);
    all[1].weight = all[2].weight = {1, 0, 0, 0};
    all[0].boneIndex = bones;
    all[0].weight = weights;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on with the old weights.
    ASSERT_TRUE(mesh->set_boneWeights(all));
  }

  // ByBone0 and ByBone1 give positions in the figure's space, so the figure's own place and turn
  // do not enter the expected values.
  Vector3 ByBone0(const Vector3& p) const { return p + Vector3(1, 0, 0); }
  // Takes the point relative to the bone's rest position, turns it and adds the bone's new
  // position. For the test vertex: (0.5, 0.25, 0.75) becomes (0.5, -1.75, 0.75), turned (1.75,
  // 0.5, 0.75), and ends at (1.75, 2.5, 40.75).
  Vector3 ByBone1(const Vector3& p) const {
    return Vector3(0, 2, 40) + Quat::Euler(0, 0, 90) * (p - Vector3(0, 2, 0));
  }

  const Vector3 vertex{0.5f, 0.25f, 0.75f};
  GameObject* figure = nullptr;
  Transform* bone0 = nullptr;
  Transform* bone1 = nullptr;
  Transform* spare = nullptr;
  Mesh* mesh = nullptr;
  SkinnedMeshRenderer* skin = nullptr;
};

TEST_F(PosedMeshTest, InfluencesTable) {
  struct Case {
    const char* what;
    std::array<int, 4> bones;
    std::array<float, 4> weights;
    Vector3 expected;
    bool logsError;
  };
  const Vector3 p = vertex;
  // Weights are not scaled up to a sum of 1: when all are ignored nothing is added and the vertex
  // ends at the origin. The halfway row averages (1.5, 0.25, 0.75) and (1.75, 2.5, 40.75) to
  // (1.625, 1.375, 20.75).
  const Case cases[] = {
      {"bone 0 alone", {0, 0, 0, 0}, {1, 0, 0, 0}, ByBone0(p), false},
      {"bone 1 alone", {1, 0, 0, 0}, {1, 0, 0, 0}, ByBone1(p), false},
      {"halfway", {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, (ByBone0(p) + ByBone1(p)) * 0.5f, false},
      {"0.00005 ignored", {0, 1, 0, 0}, {1, 0.00005f, 0, 0}, ByBone0(p), false},
      {"0.0001 is not above the threshold", {0, 1, 0, 0}, {1, 0.0001f, 0, 0}, ByBone0(p), false},
      {"all tiny: the origin", {0, 1, 0, 1}, {0.00005f, 0.00005f, 0.00005f, 0.00005f}, Vector3(0.0f), false},
      {"a bind pose without a bone", {2, 0, 0, 0}, {1, 0, 0, 0}, Vector3(0.0f), true},
  };
  for (const Case& c : cases) {
    // Each row checks for the presence or absence of the same message, so a message from one row
    // must not reach the next.
    engine::Log::ClearCaptured();
    Weigh(c.bones, c.weights);
    Mesh* posed = MeshHelper::GetPosedMesh(skin);
    ASSERT_NE(posed, nullptr) << c.what;
    ExpectNear(posed->vertices()[0], c.expected, 1e-5f, c.what);
    ExpectNear(posed->vertices()[1], ByBone0(Vector3(0, 1, 0)), 1e-5f, c.what);
    EXPECT_EQ(Logged(LogLevel::Error, "name a bone or bind pose that does not exist"), c.logsError) << c.what;
    // The posed mesh is separate from the source, which the next row weighs and poses again.
    Mesh::DestroyImmediate(posed);
  }
}

TEST_F(PosedMeshTest, KeepsTheTrianglesOnlyAndRecalculatesTheBounds) {
  Weigh({0, 0, 0, 0}, {1, 0, 0, 0});
  Mesh* posed = MeshHelper::GetPosedMesh(skin);
  ASSERT_NE(posed, nullptr);
  EXPECT_EQ(posed->subMeshCount(), 2);
  EXPECT_EQ(posed->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(posed->GetTriangles(1), (std::vector<int>{0, 2, 1}));
  // The source has normals and bone weights, so empty arrays here show that the posed copy leaves
  // them out.
  EXPECT_TRUE(posed->normals().empty());
  EXPECT_TRUE(posed->boneWeights().empty());
  // At rest the three vertices span (0, 0, 0) to (1, 1, 0.75); bone 0 shifts that to (1, 0, 0) and
  // (2, 1, 0.75).
  ExpectNear(posed->bounds().min(), ByBone0(Vector3(0, 0, 0)), 1e-5f, "bounds min");
  ExpectNear(posed->bounds().max(), ByBone0(Vector3(1, 1, 0.75f)), 1e-5f, "bounds max");
}

TEST_F(PosedMeshTest, RestPoseWithoutBindPosesWeightsOrBones) {
  const std::vector<Vector3> rest = mesh->vertices();
  // Vertex 0 follows the bone that moved furthest, so any skinning still applied would show
  // against the rest positions.
  Weigh({1, 0, 0, 0}, {1, 0, 0, 0});
  skin->set_bones({});
  Mesh* noBones = MeshHelper::GetPosedMesh(skin);
  ASSERT_NE(noBones, nullptr);
  EXPECT_EQ(noBones->vertices(), rest);

  // The bones come back so that the bind poses alone are missing in this step.
  skin->set_bones({bone0, bone1});
  mesh->set_bindposes({});
  EXPECT_EQ(MeshHelper::GetPosedMesh(skin)->vertices(), rest);

  // The bind poses are still empty here, so this step lacks both them and the weights.
  mesh->set_boneWeights({});
  EXPECT_EQ(MeshHelper::GetPosedMesh(skin)->vertices(), rest);
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

TEST_F(PosedMeshTest, MissingRendererOrMeshGivesNullWithAnError) {
  EXPECT_EQ(MeshHelper::GetPosedMesh(nullptr), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "no skinned mesh renderer given"));

  // The unreadable case needs the mesh still assigned to the renderer, so it comes before the mesh
  // is taken away.
  mesh->UploadMeshData(true);
  EXPECT_EQ(MeshHelper::GetPosedMesh(skin), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "is not readable"));

  skin->set_sharedMesh(nullptr);
  EXPECT_EQ(MeshHelper::GetPosedMesh(skin), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "'Figure' has no mesh"));
}

// A list with a missing entry first, an unreadable mesh, a wrong layer, a
// sprite, a renderer without a filter, a plain cube and a skinned cube.
class BoundsTest : public MeshHelperTest {
 protected:
  void SetUp() override {
    MeshHelperTest::SetUp();
    // At x = 10 a cube of size 50 reaches from -15 to 35, so counting it by mistake would swamp
    // the expected bounds.
    Mesh* unreadable = Cube(50.0f);
    unreadable->UploadMeshData(true);
    GameObject* figure = GameObject::Create("Figure");
    figure->transform()->set_position(Vector3(0, 0, 5));
    bone = GameObject::Create("Bone")->transform();
    bone->SetParent(figure->transform(), false);
    engine::MeshData data = sculpt_test::CubeData(2.0f);
    const engine::Matrix4x4 bind = bone->worldToLocalMatrix() * figure->transform()->localToWorldMatrix();
    // Both bind poses are the same, as are both bones, so it makes no difference how a vertex
    // splits its weight between indices 0 and 1.
    data.bindPoses = {bind, bind};
    skin = figure->AddComponent<SkinnedMeshRenderer>();
    skin->set_sharedMesh(world().CreateAsset<Mesh>(data));
    skin->set_bones({bone, bone});
    // Raised after the bind pose is taken, so only the posed bounds move up by 3; the rest bounds
    // stay around y = 0.
    bone->set_localPosition(Vector3(0, 3, 0));

    GameObject* spriteObject = GameObject::Create("Sprite");
    spriteObject->transform()->set_position(Vector3(0, 20, 0));

    renderers = {nullptr,
                 Plain(unreadable, Vector3(10, 0, 0)),
                 Plain(Cube(), Vector3(-10, 0, 0), 8),
                 spriteObject->AddComponent<engine::SpriteRenderer>(),
                 Plain(nullptr, Vector3(0, -30, 0)),
                 Plain(Cube(), Vector3(0, 0, 0)),
                 skin};
  }

  Transform* bone = nullptr;
  SkinnedMeshRenderer* skin = nullptr;
  std::vector<Renderer*> renderers;
};

TEST_F(BoundsTest, CountsOnlyReadableMeshesOnTheMaskedLayers) {
  // The mask holds one bit per layer: 1 is layer 0, where Plain puts its objects by default.
  const engine::LayerMask defaultOnly = 1;
  Bounds rest = MeshHelper::GetBoundsSLOW(renderers, false, defaultOnly);
  // The unit cube at the origin gives z = -0.5, and the skinned cube of size 2 at z = 5 gives x
  // and y from -1 to 1 and z up to 6.
  ExpectNear(rest.min(), Vector3(-1, -1, -0.5f), 1e-5f, "rest min");
  ExpectNear(rest.max(), Vector3(1, 1, 6), 1e-5f, "rest max");

  Bounds posed = MeshHelper::GetBoundsSLOW(renderers, true, defaultOnly);
  // The skinned cube now spans y from 2 to 4, so the lowest y comes from the plain cube at -0.5.
  ExpectNear(posed.min(), Vector3(-1, -0.5f, -0.5f), 1e-5f, "posed min");
  ExpectNear(posed.max(), Vector3(1, 4, 6), 1e-5f, "posed max");
  // Skipped entries are passed over quietly, the unreadable mesh included.
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();

  // Layer 8 brings in the cube at x = -10.
  Bounds both = MeshHelper::GetBoundsSLOW(renderers, false, defaultOnly | (1 << 8));
  EXPECT_NEAR(both.min().x, -10.5f, 1e-5f);
}

TEST_F(BoundsTest, NothingCountedGivesAPointAtTheFirstPresentRenderer) {
  // Every renderer filtered out by the layers: the first entry is missing,
  // so the point sits at the next one (the unreadable cube at x = 10).
  Bounds none = MeshHelper::GetBoundsSLOW(renderers, true, 1 << 20);
  EXPECT_EQ(none.center, Vector3(10, 0, 0));
  EXPECT_EQ(none.size(), Vector3(0.0f));

  // With no renderer present there is no position to fall back on, so the result is a default
  // Bounds.
  std::vector<Renderer*> missing{nullptr, nullptr};
  EXPECT_EQ(MeshHelper::GetBoundsSLOW(missing, true, -1), Bounds());
  EXPECT_EQ(MeshHelper::GetBoundsSLOW(std::vector<Renderer*>{}, true, -1), Bounds());

  // Through handles: a destroyed renderer counts as missing.
  std::vector<engine::Ref<Renderer>> handles{renderers[1], renderers[5]};
  std::vector<engine::Ref<Renderer>> onlyGone{renderers[1]};
  // The handles are made first, while the renderer still exists; destroying its object is what
  // turns them into missing entries.
  GameObject::DestroyImmediate(renderers[1]->gameObject());
  Bounds viaHandles = MeshHelper::GetBoundsSLOW(handles, false, 1);
  ExpectNear(viaHandles.size(), Vector3(1, 1, 1), 1e-5f, "handles");
  EXPECT_EQ(MeshHelper::GetBoundsSLOW(onlyGone, false, 1), Bounds());
}

TEST_F(MeshHelperTest, NonFiniteVerticesDoNotSpoilTheBounds) {
  Mesh* m = MakeMesh({{0, 0, 0}, {1, 2, 3}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}});
  std::vector<Renderer*> list{Plain(m, Vector3(0.0f))};
  Bounds b = MeshHelper::GetBoundsSLOW(list, false, -1);
  // The vertex with a NaN is left out entirely. Its y and z of 0 would not show here, but a NaN in
  // the bounds would fail the comparison.
  ExpectNear(b.min(), Vector3(0, 0, 0), 0.0f, "min");
  ExpectNear(b.max(), Vector3(1, 2, 3), 0.0f, "max");
  ExpectNear(MeshHelper::GetMeshWorldCenter(m, list[0]->transform()), Vector3(0.5f, 1, 1.5f), 0.0f, "centre");
}

TEST_F(MeshHelperTest, CleanupClearsOnlyTheChosenChannels) {
  Mesh* m = Cube();
  // The third and fifth flags clear tangents and colours. The second call sets the other three, so
  // between them the two calls use every flag.
  MeshHelper::CleanupMesh(m, false, false, true, false, true);
  EXPECT_TRUE(m->tangents().empty());
  EXPECT_TRUE(m->colors().empty());
  EXPECT_FALSE(m->uv2().empty());
  EXPECT_FALSE(m->boneWeights().empty());
  EXPECT_EQ(m->blendShapeCount(), 1);

  MeshHelper::CleanupMesh(m, true, true, false, true, false);
  EXPECT_TRUE(m->boneWeights().empty());
  EXPECT_TRUE(m->bindposes().empty());
  EXPECT_EQ(m->blendShapeCount(), 0);
  EXPECT_TRUE(m->uv2().empty());
  // Positions, normals and the first texture coordinates have no flag here and must survive both
  // calls.
  EXPECT_EQ(m->vertexCount(), 24);
  EXPECT_FALSE(m->normals().empty());
  EXPECT_FALSE(m->uv().empty());

  MeshHelper::CleanupMesh(nullptr, true, true, true, true, true);
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

}  // namespace
