#include "engine/render/skinned_mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/math/quaternion.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

// A strip two units tall: rows at y = 0, 1 and 2, two vertices each. Bone 0
// sits at the origin, bone 1 (its child) at y = 1. The bottom row follows
// bone 0, the top row bone 1, the middle row both equally.
class SkinningTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    root = GameObject::Create("Figure");
    bone0 = GameObject::Create("Bone0")->transform();
    bone0->SetParent(root->transform(), false);
    bone1 = GameObject::Create("Bone1")->transform();
    bone1->SetParent(bone0, false);
    bone1->set_localPosition(Vector3(0, 1, 0));

    mesh = world().CreateAsset<Mesh>("strip");
    mesh->set_vertices({{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {-0.5f, 2, 0}, {0.5f, 2, 0}});
    mesh->set_normals(std::vector<Vector3>(6, Vector3(0, 0, -1)));
    mesh->set_uv({{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}});
    std::vector<int> tris{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
    mesh->set_triangles(tris);
    std::vector<BoneWeight> weights(6);
    for (int v = 0; v < 6; ++v) {
      int row = v / 2;
      weights[v].boneIndex = {0, 1, 0, 0};
      weights[v].weight = {row == 0 ? 1.0f : (row == 1 ? 0.5f : 0.0f), row == 0 ? 0.0f : (row == 1 ? 0.5f : 1.0f),
                           0.0f, 0.0f};
    }
    mesh->set_bindposes({bone0->worldToLocalMatrix(), bone1->worldToLocalMatrix()});
    ASSERT_TRUE(mesh->set_boneWeights(weights));

    skin = root->AddComponent<SkinnedMeshRenderer>();
    skin->set_sharedMesh(mesh);
    skin->set_bones({bone0, bone1});
    skin->set_rootBone(bone0);
    skin->set_sharedMaterial(Unlit(Color::white()));
  }

  std::vector<Vector3> Baked(bool useScale = false) {
    Mesh* out = world().CreateAsset<Mesh>("baked");
    EXPECT_TRUE(skin->BakeMesh(out, useScale));
    return out->vertices();
  }

  GameObject* root = nullptr;
  Transform* bone0 = nullptr;
  Transform* bone1 = nullptr;
  Mesh* mesh = nullptr;
  SkinnedMeshRenderer* skin = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST_F(SkinningTest, BindPoseBakesToTheMeshAndBonesBendIt) {
  std::vector<Vector3> rest = Baked();
  for (int v = 0; v < 6; ++v) ExpectNear(rest[v], mesh->vertices()[v], "rest " + std::to_string(v));

  bone1->set_localRotation(Quat::Euler(0, 0, 90));
  std::vector<Vector3> bent = Baked();
  // Top row: rigidly with bone 1 (x goes to y). Middle: halfway between.
  for (int v = 0; v < 6; ++v) {
    Vector3 p = mesh->vertices()[v];
    Vector3 byBone1 = bone1->TransformPoint(p - Vector3(0, 1, 0));
    Vector3 expected = v < 2 ? p : (v < 4 ? (p + byBone1) * 0.5f : byBone1);
    ExpectNear(bent[v], expected, "bent " + std::to_string(v));
  }
  ExpectNear(bent[5], Vector3(-1.0f, 1.5f, 0.0f), "top right");

  Mesh baked("b");
  skin->BakeMesh(&baked);
  EXPECT_EQ(baked.GetTriangles(0), mesh->GetTriangles(0));
  EXPECT_EQ(baked.uv(), mesh->uv());
  EXPECT_TRUE(baked.boneWeights().empty());
  for (const Vector3& n : baked.normals()) EXPECT_NEAR(Vec3::Magnitude(n), 1.0f, 1e-5f);
  EXPECT_EQ(baked.bounds().max().x, bent[0].x + 1.0f);  // bounds recalculated
}

TEST_F(SkinningTest, BakeIsRelativeToTheRendererWithOrWithoutItsScale) {
  root->transform()->set_position(Vector3(10, 0, 0));
  root->transform()->set_localScale(Vector3(2, 2, 2));
  // The bones move with the root, so the baked pose in the root's space
  // without its scale is the mesh scaled by 2; with it, the mesh itself.
  std::vector<Vector3> unscaled = Baked(false);
  std::vector<Vector3> scaled = Baked(true);
  for (int v = 0; v < 6; ++v) {
    ExpectNear(unscaled[v], mesh->vertices()[v] * 2.0f, "unscaled " + std::to_string(v));
    ExpectNear(scaled[v], mesh->vertices()[v], "scaled " + std::to_string(v));
  }
}

TEST_F(SkinningTest, BlendShapesApplyBeforeSkinningWithFrameInterpolation) {
  std::vector<Vector3> one(6, Vector3(0, 0, 1)), three(6, Vector3(0, 0, 3));
  ASSERT_TRUE(mesh->AddBlendShapeFrame("push", 100.0f, one, {}, {}));
  ASSERT_TRUE(mesh->AddBlendShapeFrame("steps", 50.0f, one, {}, {}));
  ASSERT_TRUE(mesh->AddBlendShapeFrame("steps", 100.0f, three, {}, {}));
  struct Case {
    float push, steps, expectZ;
  } cases[] = {{0, 0, 0}, {50, 0, 0.5f}, {100, 0, 1}, {150, 0, 1}, {-20, 0, 0}, {0, 25, 0.5f}, {0, 75, 2.0f},
               {100, 100, 4.0f}};
  for (const Case& c : cases) {
    skin->SetBlendShapeWeight(0, c.push);
    skin->SetBlendShapeWeight(1, c.steps);
    std::vector<Vector3> v = Baked();
    EXPECT_NEAR(v[0].z, c.expectZ, 1e-5f) << c.push << " " << c.steps;
  }
  EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 100.0f);
  skin->SetBlendShapeWeight(0, 0.0f);
  skin->SetBlendShapeWeight(1, 0.0f);
  // The shape moves the vertex in bind space, then bone 1 turns it.
  skin->SetBlendShapeWeight(0, 100.0f);
  bone1->set_localRotation(Quat::Euler(0, 90, 0));
  std::vector<Vector3> v = Baked();
  ExpectNear(v[4], bone1->TransformPoint(Vector3(-0.5f, 1, 1)), "turned shape");

  skin->SetBlendShapeWeight(7, 10.0f);
  EXPECT_EQ(skin->GetBlendShapeWeight(-1), 0.0f);
  EXPECT_TRUE(Logged(LogLevel::Error, "SkinnedMeshRenderer on 'Figure': blend shape 7 is out of range (2 shapes)"));
}

TEST_F(SkinningTest, MissingBonesLeaveTheirWeightsOutAndRenderingUsesThePose) {
  bone0->set_localPosition(Vector3(0, 0, 0));
  bone1->set_localRotation(Quat::Euler(0, 0, 90));
  Object::DestroyImmediate(bone1->gameObject());
  std::vector<Vector3> v = Baked();
  // Middle row: only bone 0 remains, at full weight. Top row: nothing left,
  // so it stays where the renderer puts the mesh.
  ExpectNear(v[2], mesh->vertices()[2], "middle");
  ExpectNear(v[5], mesh->vertices()[5], "top");

  // A destroyed mesh draws nothing and bakes nothing, without a crash.
  Camera* cam = PixelCamera();
  (void)cam;
  Step();
  Object::DestroyImmediate(mesh);
  Step();
  Mesh out("out");
  EXPECT_FALSE(skin->BakeMesh(&out));
  EXPECT_EQ(out.vertexCount(), 0);
}

TEST_F(SkinningTest, TheSkinnedPoseIsWhatTheCameraDraws) {
  root->transform()->set_localScale(Vector3(8, 8, 8));
  PixelCamera();
  Step();
  // Strip: x in [-4, 4], y in [0, 16] world: pixels 28..35, 32..47.
  EXPECT_EQ(ScreenPixel(32, 40), Color32(255, 255, 255, 255));
  EXPECT_EQ(ScreenPixel(20, 40), Color32(0, 0, 0, 255));
  bone1->set_localRotation(Quat::Euler(0, 0, 90));
  Step();
  // The top half now points to -x from (0, 8): world (-6, 8.5) is covered.
  EXPECT_EQ(ScreenPixel(25, 40), Color32(255, 255, 255, 255));
  EXPECT_EQ(ScreenPixel(32, 46), Color32(0, 0, 0, 255));
  EXPECT_TRUE(skin->isVisible());
  Bounds b = skin->bounds();
  EXPECT_NEAR(b.min().x, -8.0f, 1e-4f);
  EXPECT_NEAR(b.max().y, 12.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
