#include "sculpt/sculptable_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/ray.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "sculpt/sculpt_fixture.h"
#include "sculpt/vp_space.h"
#include "testing/test_world.h"

namespace {

using engine::LogLevel;
using engine::Vector3;
using sculpt_test::GridData;
using sculpt_test::MakeMainCamera;
using sculpt_test::MakeSculptModel;

class SculptableMeshTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    MakeMainCamera();
  }
};

// A ray from the camera's side straight at the grid at (x, y).
bool HitsAt(engine::MeshCollider* collider, float x, float y, float* z) {
  engine::RaycastHit hit;
  if (!collider->Raycast(engine::Ray(Vector3(x, y, -3.0f), Vector3(0, 0, 1)), hit, 100.0f)) return false;
  *z = hit.point.z;
  return true;
}

TEST_F(SculptableMeshTest, PrepareBakesStartAndTargetAndSwapsInAPlainRenderer) {
  auto model = MakeSculptModel(GridData(3, 0.1f, 0.5f));
  ASSERT_TRUE(model.sculptable->Prepare());
  EXPECT_TRUE(model.sculptable->Prepare());  // a second call bakes nothing
  EXPECT_EQ(model.go->GetComponent<engine::SkinnedMeshRenderer>(), nullptr);
  engine::MeshFilter* filter = model.go->GetComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->sharedMesh(), model.sculptable->GetMesh());
  EXPECT_NE(model.go->GetComponent<engine::MeshRenderer>(), nullptr);
  // Shown: the start (the blend shape at 100), weights 0, colours white.
  for (const Vector3& v : model.sculptable->GetVertices()) EXPECT_NEAR(v.z, -0.5f, 1e-5f);
  for (float w : model.sculptable->GetWeights()) EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(model.sculptable->GetMesh()->colors32()[0].r, 255);
  EXPECT_FLOAT_EQ(model.sculptable->GetProgression(), 0.0f);
  // The target: the pose at weight 1 of 100.
  engine::Mesh* target = model.sculptable->CreateTargetMesh();
  ASSERT_NE(target, nullptr);
  EXPECT_NEAR(target->vertices()[4].z, -0.005f, 1e-5f);
  EXPECT_NEAR(model.sculptable->GetTotalDeformationMetric(), 0.495f, 1e-4f);
  // The collider has the shown shape.
  float z = 0.0f;
  ASSERT_TRUE(HitsAt(model.collider, 0.0f, 0.0f, &z));
  EXPECT_NEAR(z, -0.5f, 1e-4f);
}

TEST_F(SculptableMeshTest, StrokeRaisesWeightsUnderTheBrushByTheSlowedFalloff) {
  // Vertex offsets: the middle one travels far (divisor capped at 1.5), its
  // right neighbour barely (0.01 * 10), the left one not at all.
  std::vector<float> offsets(9, 1.0f);
  offsets[3] = 0.0f;
  offsets[5] = 0.01f / 0.99f;
  auto model = MakeSculptModel(GridData(3, 0.1f, 1.0f, offsets));
  ASSERT_TRUE(model.sculptable->Prepare());
  int modified = 0;
  model.sculptable->OnMeshModified.Add([&] { ++modified; });

  // The brush on the middle vertex with a radius that reaches its row
  // neighbours but not the corners.
  const float radius = 0.1f;
  const float total = model.sculptable->ModifyMesh(Vector3(0, 0, -1.0f), radius, 0.03f, true);
  const std::vector<float>& w = model.sculptable->GetWeights();
  EXPECT_NEAR(w[4], 0.03f / 1.5001f, 1e-6f);  // q = 0: full strength over the cap
  EXPECT_FLOAT_EQ(w[3], 1.0f) << "no travel: the divisor is 0.0001";
  EXPECT_EQ(w[0], 0.0f) << "outside the radius";
  EXPECT_GT(w[5], 0.0f);
  EXPECT_LT(w[5], 1.0f);
  EXPECT_NEAR(total, w[3] + w[4] + w[5] + w[1] + w[7], 1e-5f);
  EXPECT_EQ(modified, 1);
  // The moved vertex is shown between start and target; its colour follows.
  EXPECT_NEAR(model.sculptable->GetVertices()[4].z, -1.0f + 0.99f * w[4], 1e-5f);
  EXPECT_EQ(model.sculptable->GetMesh()->colors32()[3].a, 0);

  // A stroke that covers no vertex changes nothing and raises nothing.
  EXPECT_EQ(model.sculptable->ModifyMesh(Vector3(5, 5, -1.0f), radius, 1.0f, true), 0.0f);
  EXPECT_EQ(modified, 1);
}

TEST_F(SculptableMeshTest, AVertexExactlyAtTheRadiusIsUntouched) {
  auto model = MakeSculptModel(GridData(2, 1.0f, 1.0f));
  ASSERT_TRUE(model.sculptable->Prepare());
  // Brush on vertex 0; vertex 1 lies exactly one VP distance d away on x.
  const engine::Matrix4x4 VP = VPSpace::ComputeWorldToVPMatrix(engine::Camera::main());
  const auto& v = model.sculptable->GetVertices();
  const float d = VPSpace::FastToViewport(v[1], VP).x - VPSpace::FastToViewport(v[0], VP).x;
  model.sculptable->ModifyMesh(v[0], d, 0.5f, false);
  EXPECT_GT(model.sculptable->GetWeights()[0], 0.0f);
  EXPECT_EQ(model.sculptable->GetWeights()[1], 0.0f);
}

TEST_F(SculptableMeshTest, ProgressCountsHalfDoneVerticesAsDoneAndNothingToSculptAsComplete) {
  auto model = MakeSculptModel(GridData(3, 0.1f, 0.5f));
  ASSERT_TRUE(model.sculptable->Prepare());
  // Every vertex to 1: done, and a second stroke changes nothing.
  model.sculptable->ModifyMesh(Vector3(0, 0, -0.5f), 1.0f, 100.0f, false);
  EXPECT_FLOAT_EQ(model.sculptable->GetProgression(), 1.0f);
  EXPECT_EQ(model.sculptable->ModifyMesh(Vector3(0, 0, -0.5f), 1.0f, 100.0f, false), 0.0f);

  // A model whose start weights are already past the threshold has nothing
  // left to sculpt: progress 1, not 0/0.
  auto done = MakeSculptModel(GridData(2, 0.1f, 0.5f), 100.0f, "Done");
  done.sculptable->defaultWeight = 0.4f;  // start weights 0.6
  ASSERT_TRUE(done.sculptable->Prepare());
  EXPECT_FLOAT_EQ(done.sculptable->GetProgression(), 1.0f);
  EXPECT_FALSE(std::isnan(done.sculptable->GetProgression()));
}

TEST_F(SculptableMeshTest, FinishUpRunsEveryWeightToOneAndInitStopsIt) {
  auto model = MakeSculptModel(GridData(3, 0.1f, 0.5f));
  ASSERT_TRUE(model.sculptable->Prepare());
  int modified = 0;
  model.sculptable->OnMeshModified.Add([&] { ++modified; });
  model.sculptable->FinishUp(0.6f);
  EXPECT_TRUE(model.sculptable->isFinishingUp());
  StepSeconds(0.3);
  const float mid = model.sculptable->GetWeights()[0];
  EXPECT_GT(mid, 0.3f);
  EXPECT_LT(mid, 0.7f);
  StepSeconds(0.4);
  EXPECT_FALSE(model.sculptable->isFinishingUp());
  for (float w : model.sculptable->GetWeights()) EXPECT_FLOAT_EQ(w, 1.0f);
  EXPECT_EQ(modified, 0);
  // The collider takes the finished shape.
  float z = 0.0f;
  ASSERT_TRUE(HitsAt(model.collider, 0.0f, 0.0f, &z));
  EXPECT_NEAR(z, -0.005f, 1e-4f);

  // Init brings the start back (and the collider with it), also mid-way.
  model.sculptable->FinishUp(0.6f);
  StepSeconds(0.1);
  model.sculptable->Init();
  EXPECT_FALSE(model.sculptable->isFinishingUp());
  EXPECT_EQ(modified, 1);
  StepSeconds(0.6);
  for (float w : model.sculptable->GetWeights()) EXPECT_EQ(w, 0.0f);
  ASSERT_TRUE(HitsAt(model.collider, 0.0f, 0.0f, &z));
  EXPECT_NEAR(z, -0.5f, 1e-4f);

  // No duration: at once.
  model.sculptable->FinishUp(0.0f);
  EXPECT_FALSE(model.sculptable->isFinishingUp());
  EXPECT_FLOAT_EQ(model.sculptable->GetWeights()[0], 1.0f);
}

TEST_F(SculptableMeshTest, SubMeshesAreMergedIntoOneWithTheFirstMaterial) {
  engine::MeshData data = GridData(3, 0.1f, 0.5f);
  std::vector<std::uint32_t> all = data.subMeshes[0];
  data.subMeshes = {{all.begin(), all.begin() + 6}, {all.begin() + 6, all.begin() + 12}, {all.begin() + 12, all.end()}};
  auto model = MakeSculptModel(std::move(data));
  ASSERT_TRUE(model.sculptable->Prepare());
  EXPECT_EQ(model.sculptable->GetMesh()->subMeshCount(), 1);
  EXPECT_EQ(model.sculptable->GetMesh()->GetIndexCount(0), static_cast<int>(all.size()));
}

TEST_F(SculptableMeshTest, BadModelsAreRefusedWithOneErrorNamingTheObject) {
  // No vertices.
  engine::MeshData empty;
  empty.name = "empty";
  auto hollow = MakeSculptModel(std::move(empty), 0.0f, "Hollow");
  EXPECT_FALSE(hollow.sculptable->Prepare());
  EXPECT_TRUE(Logged(LogLevel::Error, "SculptableMesh: Hollow has a mesh without vertices"));
  // No renderer at all.
  auto* bare = engine::GameObject::Create("Bare")->AddComponent<SculptableMesh>();
  EXPECT_FALSE(bare->Prepare());
  EXPECT_TRUE(Logged(LogLevel::Error, "SculptableMesh: Bare has no skinned mesh renderer with a mesh to sculpt"));
  // Capture before the bake, Init before the bake.
  bare->Capture();
  EXPECT_TRUE(Logged(LogLevel::Error, "SculptableMesh: Bare needs to be prepared before a capture"));
  bare->Init();
  EXPECT_EQ(bare->CreateTargetMesh(), nullptr);
  EXPECT_EQ(bare->ModifyMesh(Vector3(0.0f), 1.0f, 1.0f, true), 0.0f);
}

TEST_F(SculptableMeshTest, CaptureTakesTheShownMeshAsTheNewStart) {
  auto model = MakeSculptModel(GridData(2, 0.1f, 0.5f));
  ASSERT_TRUE(model.sculptable->Prepare());
  engine::MeshFilter* filter = model.go->GetComponent<engine::MeshFilter>();
  engine::Mesh* deformed = model.sculptable->GetMesh()->Copy();
  std::vector<Vector3> v = deformed->vertices();
  for (Vector3& p : v) p.y += 0.2f;
  deformed->set_vertices(v);
  filter->set_sharedMesh(deformed);
  model.sculptable->Capture();
  EXPECT_EQ(filter->sharedMesh(), model.sculptable->GetMesh());
  EXPECT_NEAR(model.sculptable->GetVertices()[0].y, v[0].y, 1e-6f);
  engine::Mesh* target = model.sculptable->CreateTargetMesh();
  EXPECT_NEAR(target->vertices()[0].y, v[0].y, 1e-6f);
  EXPECT_NEAR(target->vertices()[0].z, -0.005f, 1e-5f);
}

}  // namespace
