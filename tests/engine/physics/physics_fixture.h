// Shared helpers of the physics tests: a test world with a fixed physics
// step, builders for common bodies and colliders, and a behaviour that
// records the physics notices it hears.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "testing/test_world.h"

namespace physics_tests {

class NoticeRecorder : public engine::Behaviour {
  ENGINE_COMPONENT(NoticeRecorder)

 public:
  struct Entry {
    std::string what;   // "TriggerEnter", "CollisionStay", ...
    std::string other;  // the other collider's object
    engine::Vector3 normal{0.0f};
    engine::Vector3 relativeVelocity{0.0f};
    int contacts = 0;
  };
  std::vector<Entry> entries;

  void OnTriggerEnter(engine::Collider* other) override { Note("TriggerEnter", other); }
  void OnTriggerStay(engine::Collider* other) override { Note("TriggerStay", other); }
  void OnTriggerExit(engine::Collider* other) override { Note("TriggerExit", other); }
  void OnCollisionEnter(const engine::Collision& c) override { Note("CollisionEnter", c); }
  void OnCollisionStay(const engine::Collision& c) override { Note("CollisionStay", c); }
  void OnCollisionExit(const engine::Collision& c) override { Note("CollisionExit", c); }

  // The entries without repeated stays: "Enter A", "Exit A", ...
  std::vector<std::string> Transitions() const {
    std::vector<std::string> out;
    for (const Entry& e : entries) {
      std::string line = e.what + " " + e.other;
      if (e.what.find("Stay") != std::string::npos) continue;
      out.push_back(line);
    }
    return out;
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const Entry& e : entries) n += e.what == what;
    return n;
  }

 private:
  void Note(const char* what, engine::Collider* other) {
    entries.push_back({what, other ? other->gameObject()->name() : "null"});
  }
  void Note(const char* what, const engine::Collision& c) {
    Entry e{what, c.collider() ? c.collider()->gameObject()->name() : "null"};
    if (c.contactCount() > 0) e.normal = c.GetContact(0).normal;
    e.relativeVelocity = c.relativeVelocity();
    e.contacts = c.contactCount();
    entries.push_back(e);
  }
};

class PhysicsTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::Time::set_fixedDeltaTime(0.02f);
  }
  void TearDown() override {
    engine::LayerMask::ResetLayerNames();
    TestWorld::TearDown();
  }

  engine::GameObject* Object(const std::string& name, const engine::Vector3& position) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->set_position(position);
    return go;
  }
  // A static box (no rigid body).
  engine::BoxCollider* StaticBox(const std::string& name, const engine::Vector3& position,
                                 const engine::Vector3& size) {
    auto* box = Object(name, position)->AddComponent<engine::BoxCollider>();
    box->set_size(size);
    return box;
  }
  // The ground: a 20 x 1 x 20 box whose top is at y = 0.
  engine::BoxCollider* Ground() { return StaticBox("Ground", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}); }
  engine::Rigidbody* Ball(const std::string& name, const engine::Vector3& position, float radius = 0.5f) {
    engine::GameObject* go = Object(name, position);
    go->AddComponent<engine::SphereCollider>()->set_radius(radius);
    return go->AddComponent<engine::Rigidbody>();
  }
  // Physics steps of 0.02 s, one per frame.
  void Steps(int count) { StepFrames(count, 0.02); }

  // A 2 x 2 quad in the local XY plane, facing -z, with UVs (x + 1) / 2, (y + 1) / 2.
  static std::shared_ptr<engine::CollisionMesh> Quad() {
    auto mesh = std::make_shared<engine::CollisionMesh>();
    mesh->vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return mesh;
  }
};

}  // namespace physics_tests
