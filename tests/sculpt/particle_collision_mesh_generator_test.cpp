/*
 * Fires real particles at a wall and counts the flakes the generator parents under one root
 * object. The fixture builds an emitter that releases particles only on request, a test adds a
 * wall with or without the tag and the paint components, and a burst then runs enough frames for
 * the particles to arrive. The root's child count is the measure, so anything else parented there
 * has to be part of the expected number.
 */
#include "sculpt/particle_collision_mesh_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "engine/paint/paint_shader.h"
#include "engine/paint/paint_target.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class GlitterTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::RegisterPaintShader();
    root = GameObject::Create("Glitter root");
    GameObject* emitterObject = GameObject::Create("Emitter");
    emitter = emitterObject->AddComponent<engine::ParticleSystem>();
    emitter->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    // Nothing is emitted over time, so the count passed to Burst alone decides how many particles
    // fly.
    emitter->emission.rateOverTime = 0.0f;
    emitter->main.startLifetime = 4.0f;
    emitter->main.startSpeed = 5.0f;
    emitter->main.startSize = 0.5f;
    emitter->shape.shapeType = engine::ParticleSystemShapeType::Cone;
    // With no angle and no radius the particles share one straight path, which meets the wall at
    // its middle.
    emitter->shape.angle = 0.0f;
    emitter->shape.radius = 0.0f;
    emitter->collision.enabled = true;
    emitter->collision.type = engine::ParticleSystemCollisionType::World;
    emitter->collision.sendCollisionMessages = true;
    emitter->useAutoRandomSeed = false;
    generator = emitterObject->AddComponent<ParticleCollisionMeshGenerator>();
    generator->colliderTag = "Paintable";
    generator->particleSys = emitter;
    generator->generatedMeshParent = root->transform();
    generator->particleMeshPrefab = GameObject::CreateTemplate("Flake");
    generator->normalOffset = 0.01f;
  }

  // A wall 2 units ahead that the particles hit.
  GameObject* Wall(const char* tag, bool paintable) {
    GameObject* wall = GameObject::Create("Wall");
    wall->set_tag(tag);
    wall->transform()->set_position(Vector3(0, 0, 2));
    // The box is 0.2 deep around z = 2, so its near face lies at 1.9 and a flake resting there
    // passes the check for z below 2.
    wall->AddComponent<engine::BoxCollider>()->set_size(Vector3(4, 4, 0.2f));
    if (paintable) {
      engine::Mesh* mesh = world().CreateAsset<engine::Mesh>("quad");
      mesh->set_vertices({{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}});
      mesh->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
      mesh->set_triangles(std::vector<int>{0, 1, 2, 0, 2, 3});
      wall->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
      wall->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(
          world().CreateAsset<engine::Material>(engine::Shader::Find(engine::kPaintShaderName)));
      wall->AddComponent<engine::PaintTarget>()->paintTextures[0].width = 8;
    }
    return wall;
  }
  void Burst(int count) {
    emitter->Emit(count);
    emitter->Play();
    // Half a second at speed 5 covers 2.5 units, enough to reach the face 1.9 away; a much shorter
    // run would end before the hit.
    StepFrames(30, 1.0 / 60.0);
  }

  GameObject* root = nullptr;
  engine::ParticleSystem* emitter = nullptr;
  ParticleCollisionMeshGenerator* generator = nullptr;
};

TEST_F(GlitterTest, EachHitOnATaggedPaintableObjectLeavesAFlakeWithItsOwnAngles) {
  Wall("Paintable", true);
  Burst(2);
  ASSERT_EQ(root->transform()->childCount(), 2);
  for (int i = 0; i < 2; ++i) {
    engine::Transform* flake = root->transform()->GetChild(i);
    EXPECT_NEAR(flake->localScale().x, 0.5f, 1e-5f);
    EXPECT_LT(flake->position().z, 2.0f);
    // Whole degrees drawn from [160, 200) x [-20, 20) x [0, 180): compare the
    // rotation with each candidate rather than decomposing it.
    const engine::Quaternion q = flake->localRotation();
    // The absolute value is needed because q and -q are the same rotation. A dot product above
    // 0.999999 means less than about 0.17 degrees of difference, well under the one-degree grid,
    // so an angle that is not whole does not pass by rounding.
    bool found = false;
    for (int a = 160; a < 200 && !found; ++a)
      for (int b = -20; b < 20 && !found; ++b)
        for (int c = 0; c < 180 && !found; ++c)
          found = std::fabs(glm::dot(q, engine::Quat::Euler(float(a), float(b), float(c)))) > 0.999999f;
    EXPECT_TRUE(found) << i;
  }
  EXPECT_NE(root->transform()->GetChild(0)->localRotation(), root->transform()->GetChild(1)->localRotation());
}

TEST_F(GlitterTest, UntaggedOrUnpaintableObjectsGetNoFlakes) {
  GameObject* wall = Wall("Untagged", true);
  Burst(2);
  EXPECT_EQ(root->transform()->childCount(), 0);
  // The first wall has to be gone at once, or it would still stand in the path of the second
  // burst.
  engine::Object::DestroyImmediate(wall);
  Wall("Paintable", false);
  Burst(2);
  EXPECT_EQ(root->transform()->childCount(), 0);
}

TEST_F(GlitterTest, ABurstIntoAFullRootRemovesAsManyOfTheOldestFlakes) {
  Wall("Paintable", true);
  generator->maxSibling = 10;
  // These fill the root to its limit in order of age. Five new flakes then push out Old 0 to Old
  // 4, which leaves 10 children with Old 5 in front.
  for (int i = 0; i < 10; ++i) GameObject::Create("Old " + std::to_string(i))->transform()->set_parent(root->transform());
  Burst(5);
  EXPECT_EQ(root->transform()->childCount(), 10);
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "Old 5");
}

}  // namespace
