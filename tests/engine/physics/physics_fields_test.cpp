/*
 * Loads physics components from scene JSON and checks both the fields and how the resulting bodies
 * behave. The fixture registers the physics types first, because the loader creates components by
 * type name. Good values must read back as written and act on the simulation; values of the wrong
 * type or out of range must be logged and must leave a default or no shape. ShapeAssets stands
 * between the JSON and mesh assets: it turns a bundle and name into an object on loading, and the
 * object back into that pair on dumping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/asset_resolver.h"
#include "engine/data/json_io.h"
#include "engine/data/mesh.h"
#include "engine/data/scene_file.h"
#include "engine/data/type_registry.h"
#include "engine/physics/physics_types.h"
#include "physics_fixture.h"

namespace physics_tests {
namespace {

using engine::Json;
using engine::LogLevel;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

// Asset references of the form {"bundle": "shapes", "name": ..} find these.
class ShapeAssets : public engine::AssetResolver {
 public:
  // The resolver joins the shared list as soon as it is made, so a test creates and fills it
  // before calling Load.
  ShapeAssets() { engine::AssetResolvers::Add(this); }
  // Keeps a bare pointer under the asset's current name; a second asset of the same name takes the
  // place of the first.
  void Put(engine::Object* asset) { assets_[asset->name()] = asset; }
  engine::Object* ResolveInBundle(std::string_view bundle, std::string_view name,
                                  const engine::AssetQuery& query) override {
    auto it = assets_.find(std::string(name));
    // The iterator is read only after the check against end. A wrong bundle, an unknown name or an
    // asset that the query does not accept all give null.
    return bundle == "shapes" && it != assets_.end() && query.Accepts(it->second) ? it->second : nullptr;
  }
  // The reverse of ResolveInBundle, found by searching for the pointer. An unknown asset gives
  // false and leaves out untouched.
  bool Locate(const engine::Object* asset, engine::AssetLocation* out) const override {
    for (const auto& [name, a] : assets_)
      if (a == asset) {
        out->bundle = "shapes";
        out->name = name;
        return true;
      }
    return false;
  }

 private:
  std::map<std::string, engine::Object*> assets_;
};

bool JsonNear(const Json& a, const Json& b) {
  // Numbers come before the type check since JSON keeps integers and floats as different types: 2
  // in the file has to match 2.0 when dumped, and 0.1 its nearest float.
  if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-5;
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!JsonNear(a[i], b[i])) return false;
    return true;
  }
  // Strings, booleans and objects must be exactly equal, so numbers nested in an object get no
  // tolerance.
  return a == b;
}

class PhysicsFieldsTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // Must come before any Load, which looks the component types up by name.
    engine::RegisterPhysicsTypes();
  }
  bool Load(const std::string& text) {
    // The text is passed as bytes, together with the file name that error messages are expected to
    // quote.
    return engine::SceneFile::LoadIntoScene(std::vector<std::uint8_t>(text.begin(), text.end()), "level.json",
                                            scene());
  }
  static engine::GameObject* Find(const char* name) { return engine::GameObject::Find(name); }

  // A 2 x 2 quad in the local XY plane, facing -z, its two triangles in two
  // sub-meshes, with UVs (x + 1) / 2, (y + 1) / 2.
  engine::Mesh* QuadAsset(const char* name) {
    auto* mesh = world().CreateAsset<engine::Mesh>(std::string(name));
    mesh->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Sub-mesh 1 has to exist before triangles are assigned to it.
    mesh->set_subMeshCount(2);
    const int first[] = {0, 1, 2};
    const int second[] = {0, 2, 3};
    mesh->SetTriangles(first, 0);
    mesh->SetTriangles(second, 1);
    return mesh;
  }
};

// The ball starts at y 3 above a trigger at 2.2, a disabled shelf at 1.5 and the floor, whose top
// is at -0.5 + 0.5 = 0. It gets to the floor only if both isTrigger and enabled were read from the
// file.
const char* const kFallScene = R"({
  "objects": [
    {"name": "Floor", "components": [
      {"type": "BoxCollider", "fields": {"center": [0, -0.5, 0], "size": [10, 1, 10]}}]},
    {"name": "Shelf", "position": [0, 1.5, 0], "components": [
      {"type": "BoxCollider", "fields": {"enabled": false, "size": [4, 0.2, 4]}}]},
    {"name": "Cloud", "position": [0, 2.2, 0], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 0.2, 4]}}]},
    {"name": "Ball", "position": [0, 3, 0], "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.25}},
      {"type": "Rigidbody", "fields": {"mass": 2, "drag": 0.1, "angularDrag": 0.2, "useGravity": true,
                                       "isKinematic": false, "constraints": "FreezeRotation"}}]},
    {"name": "Log", "position": [10, 0, 0], "components": [
      {"type": "CapsuleCollider", "fields": {"center": [0, 0.5, 0], "radius": 0.5, "height": 3,
                                             "direction": 0}}]}
  ]
})";

TEST_F(PhysicsFieldsTest, SceneBodyFallsOntoTheBoxFloor) {
  ASSERT_TRUE(Load(kFallScene));
  // A field that was not understood would be logged, so this must hold before values are compared.
  ASSERT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  ASSERT_EQ(Count(LogLevel::Warning), 0) << CapturedText();

  // Every field given in the file reads back under its own name.
  Json file = Json::parse(kFallScene);
  for (const Json& object : file["objects"]) {
    engine::GameObject* go = Find(object["name"].get<std::string>().c_str());
    ASSERT_NE(go, nullptr);
    for (const Json& entry : object["components"]) {
      SCOPED_TRACE(object["name"].get<std::string>() + " " + entry["type"].get<std::string>());
      engine::Component* component = nullptr;
      // The object also has a transform that the file does not list, so the component is picked by
      // its type name and not by position.
      for (const auto& c : go->components())
        if (entry["type"] == c->TypeName()) component = c.get();
      ASSERT_NE(component, nullptr);
      Json written = engine::DumpObject(*component)["fields"];
      // Goes through the file's fields, not the dumped ones, so defaults that the dump adds do no
      // harm.
      for (auto it = entry["fields"].begin(); it != entry["fields"].end(); ++it)
        EXPECT_TRUE(written.contains(it.key()) && JsonNear(written[it.key()], it.value()))
            << it.key() << ": " << written.dump();
    }
  }

  auto* rb = Find("Ball")->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(rb->mass(), 2.0f);
  EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeRotation);
  EXPECT_FALSE(Find("Shelf")->GetComponent<engine::BoxCollider>()->enabled());

  // Through the trigger and the disabled shelf, onto the floor's top (y = 0).
  Steps(150);
  Vector3 p = rb->position();
  // The ball's radius is 0.25, so its centre rests that far above the floor.
  EXPECT_NEAR(p.y, 0.25f, 0.03f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);

  // The capsule lies along X: 3 long, 1 thick, its axis at y = 0.5.
  RaycastHit hit;
  // The capsule reaches from x 8.5 to 11.5, and its straight part from 9 to 11, so x 10.8 meets
  // the full height of 1. Standing upright with radius 0.5 it would be missed here.
  ASSERT_TRUE(Physics::Raycast(Vector3(10.8f, 5, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), Find("Log"));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  // At z 0.8 the ray passes beside the radius of 0.5, and the floor ends at x 5, so nothing is
  // hit.
  EXPECT_FALSE(Physics::Raycast(Vector3(10, 5, 0.8f), Vector3(0, -1, 0), 10.0f));
}

TEST_F(PhysicsFieldsTest, MeshColliderTakesAMeshAsset) {
  ShapeAssets assets;
  engine::Mesh* quad = QuadAsset("Sign");
  // The asset has to be known to the resolver before the scene that refers to it is loaded.
  assets.Put(quad);
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Sign", "position": [20, 0, 0], "components": [
      {"type": "MeshCollider", "fields": {"sharedMesh": {"bundle": "shapes", "name": "Sign"}, "convex": false}}]}
  ]})"));
  ASSERT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  auto* collider = Find("Sign")->GetComponent<engine::MeshCollider>();
  EXPECT_EQ(collider->sharedMeshAsset(), quad);
  // Dumping gives back the reference and not the mesh data, which relies on Locate.
  EXPECT_EQ(engine::DumpObject(*collider)["fields"]["sharedMesh"],
            Json::parse(R"({"bundle": "shapes", "name": "Sign"})"));

  // Over the second sub-mesh's triangle: indices count across sub-meshes.
  auto cast = [](float x, RaycastHit& hit) {
    // At y -0.25 and 0.5 right of the object's centre the ray is below the quad's diagonal, in the
    // triangle of vertices 0, 2 and 3.
    return Physics::Raycast(Vector3(x, -0.25f, -5.0f), Vector3(0, 0, 1), hit);
  };
  RaycastHit hit;
  ASSERT_TRUE(cast(20.5f, hit));
  EXPECT_EQ(hit.collider.get(), collider);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  // Sub-mesh 0 holds one triangle, so the first one of sub-mesh 1 has index 1.
  EXPECT_EQ(hit.triangleIndex, 1);
  // The local hit point is (0.5, -0.25): (0.5 + 1) / 2 = 0.75 and (-0.25 + 1) / 2 = 0.375.
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.375f, 1e-4f);
  ASSERT_NE(collider->sharedMesh(), nullptr);
  EXPECT_EQ(collider->sharedMesh()->triangleCount(), 2);

  // A copy collides with the same asset.
  engine::GameObject* copy = engine::Instantiate(Find("Sign"));
  // Ten units away from the first sign, so each ray can meet just one of the two.
  copy->transform()->set_position(Vector3(30, 0, 0));
  ASSERT_TRUE(cast(30.5f, hit));
  EXPECT_EQ(hit.collider->gameObject(), copy);

  // The asset moved back by 2: read again when given again, or on Refit.
  std::vector<Vector3> moved = quad->vertices();
  for (Vector3& v : moved) v.z += 2.0f;
  quad->set_vertices(moved);
  // The same asset is given again, and its vertices must be read anew: the surface is now at z 2,
  // 7 from the ray's start.
  collider->set_sharedMesh(quad);
  ASSERT_TRUE(cast(20.5f, hit));
  EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
  for (Vector3& v : moved) v.z += 1.0f;
  quad->set_vertices(moved);
  // Refit also goes back to the asset, now at z 3, and the UVs stay as they were.
  collider->Refit();
  ASSERT_TRUE(cast(20.5f, hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);

  // Collision data given in code replaces the asset.
  collider->set_sharedMesh(Quad());
  EXPECT_EQ(collider->sharedMeshAsset(), nullptr);
  ASSERT_TRUE(cast(20.5f, hit));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
}

TEST_F(PhysicsFieldsTest, WrongFieldTypeLogsAndKeepsTheDefault) {
  struct Case {
    const char* type;
    const char* field;
    const char* value;
  };
  // Each value is raw JSON text, so the strings bring their own quotes. A 1 does not pass for a
  // boolean, nor the letter of an axis for its number.
  const Case cases[] = {
      {"Rigidbody", "mass", R"("heavy")"},
      {"Rigidbody", "isKinematic", "1"},
      {"Rigidbody", "constraints", R"("FreezeEverything")"},
      {"BoxCollider", "size", R"("big")"},
      {"SphereCollider", "radius", "[1, 2]"},
      {"SphereCollider", "isTrigger", R"("yes")"},
      {"CapsuleCollider", "direction", R"("Y")"},
      {"MeshCollider", "sharedMesh", "5"},
  };
  for (const Case& c : cases) {
    std::string trace = std::string(c.type) + "." + c.field;
    SCOPED_TRACE(trace);
    // Clears the messages of the case before, so that the count of one error belongs to this case
    // alone.
    engine::Log::ClearCaptured();
    std::string name = "Bad " + trace;
    // Load still succeeds: a bad field costs only that field and not the object or the scene.
    ASSERT_TRUE(Load(R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": ")" + c.type +
                     R"(", "fields": {")" + c.field + R"(": )" + c.value + "}}]}]}"));
    EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, "level.json")) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, std::string("field '") + c.field + "'")) << CapturedText();

    engine::GameObject* go = Find(name.c_str());
    ASSERT_NE(go, nullptr);
    ASSERT_EQ(go->components().size(), 2u);  // the transform and the component
    // The default is taken from a newly made component, so the test need not repeat the default
    // values.
    auto fresh = engine::TypeRegistry::CreateComponent(c.type);
    EXPECT_EQ(engine::DumpObject(*go->components()[1])["fields"][c.field],
              engine::DumpObject(*fresh)["fields"][c.field]);
  }
}

TEST_F(PhysicsFieldsTest, OutOfRangeValuesFromAFileAreRefused) {
  // These values have the right JSON type, so they get past the type check and are refused for
  // their range instead.
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Floor", "components": [{"type": "BoxCollider", "fields": {"center": [0, -0.5, 0], "size": [10, 1, 10]}}]},
    {"name": "Rock", "position": [0, 2, 0], "components": [
      {"type": "SphereCollider"}, {"type": "Rigidbody", "fields": {"mass": -3}}]},
    {"name": "Log", "position": [20, 0, 0], "components": [{"type": "CapsuleCollider", "fields": {"direction": 5}}]}
  ]})"));
  Steps(100);
  EXPECT_TRUE(Logged(LogLevel::Error, "Rigidbody on 'Rock': mass -3")) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "CapsuleCollider on 'Log': direction 5 is not 0 (X), 1 (Y) or 2 (Z)"))
      << CapturedText();
  auto* rb = Find("Rock")->GetComponent<engine::Rigidbody>();
  // The refused mass leaves the default of 1, and the body still falls and comes to rest on the
  // floor.
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);  // still a working body
  // A capsule with a refused direction has no shape, and at x 20 there is no floor below to be hit
  // instead.
  EXPECT_FALSE(Physics::Raycast(Vector3(20, 5, 0), Vector3(0, -1, 0), 10.0f));
}

}  // namespace
}  // namespace physics_tests
