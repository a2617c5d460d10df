/*
 * Checks two ways render components get their state: created by name through the type registry and
 * filled from JSON, or copied along with their object by Instantiate. The first path looks up an
 * entry, lets it create the component and reads the JSON through the entry's field list. The
 * second relies on the fixture's helpers to build a drawn cube, then follows its material and mesh
 * slots into the copy.
 */
#include "engine/render/render_types.h"

#include <gtest/gtest.h>

#include "engine/data/json_io.h"
#include "engine/data/type_registry.h"
#include "engine/render/light.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

class RenderTypesTest : public RenderTest {};

// Scene files reach the render components through the registry and their
// field lists, base-class fields included.
TEST_F(RenderTypesTest, FilesCanNameTheComponentsAndTheirFields) {
  RegisterRenderTypes();
  // Registering a second time has to be harmless: the lookups below must still find their entries.
  RegisterRenderTypes();
  for (const char* name :
       {"MeshFilter", "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "Light", "Camera"})
    EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;

  GameObject* go = GameObject::Create("FromFile");
  // Adds a new component to the one shared object, then writes the parsed fields through the
  // entry's own field list and owner pointer. It returns the base type, so the static_cast at each
  // call is valid only while it matches the name passed in.
  auto read = [&](const char* type, const char* text) {
    const RegisteredType* entry = TypeRegistry::Find(type);
    Component* c = go->AddComponent(entry->CreateComponent());
    Json json;
    EXPECT_TRUE(ParseJson(std::string_view(text), "test.json", &json));
    ReadContext ctx("test.json");
    EXPECT_TRUE(ReadFields(json, *entry->fields, entry->fieldsOwner(c), ctx, type)) << type;
    return c;
  };
  auto* cam = static_cast<Camera*>(read("Camera", R"({"fieldOfView": 40, "clearFlags": "SolidColor",
                                                      "orthographic": true, "depth": 2, "cullingMask": 8})"));
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 40.0f);
  EXPECT_EQ(cam->clearFlags(), CameraClearFlags::SolidColor);
  EXPECT_TRUE(cam->orthographic());
  EXPECT_EQ(cam->cullingMask(), 8);
  auto* light = static_cast<Light*>(read("Light", R"({"type": "Point", "intensity": 2.5, "range": 7})"));
  EXPECT_EQ(light->type(), LightType::Point);
  EXPECT_FLOAT_EQ(light->range(), 7.0f);
  auto* r = static_cast<MeshRenderer*>(
      read("MeshRenderer", R"({"enabled": false, "sortingOrder": 3, "shadowCastingMode": "Off"})"));
  EXPECT_FALSE(r->enabled());
  EXPECT_EQ(r->sortingOrder(), 3);
  EXPECT_EQ(r->shadowCastingMode(), ShadowCastingMode::Off);
  auto* sr = static_cast<SpriteRenderer*>(read("SpriteRenderer", R"({"flipY": true})"));
  EXPECT_TRUE(sr->flipY());
  // The JSON names no material, so this one is the default the sprite renderer supplies itself.
  EXPECT_EQ(sr->sharedMaterial()->shader()->name(), "Sprites/Default");
  auto* skin = static_cast<SkinnedMeshRenderer*>(read("SkinnedMeshRenderer", R"({"blendShapeWeights": [10, 20]})"));
  // The range check counts the mesh's shapes, not the two weights just read, so index 0 already
  // fails.
  EXPECT_EQ(skin->GetBlendShapeWeight(0), 0.0f);  // no mesh: out of range, logged
  EXPECT_TRUE(Logged(LogLevel::Error, "out of range (0 shapes)"));
}

// Copies of objects keep their renderers' settings; own material copies stay
// with the original.
TEST_F(RenderTypesTest, InstantiateCopiesRenderersAndTheirMaterialSlots) {
  Material* shared = Unlit(Color::red());
  MeshRenderer* r = Draw(Cube(), shared);
  r->set_sortingOrder(4);
  // The first call to material() clones the shared material and puts the clone in the slot, which
  // is why sharedMaterial() returns it too.
  Material* own = r->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name(), shared->name() + " (Instance)");
  EXPECT_EQ(r->material(), own);  // made once
  EXPECT_EQ(r->sharedMaterial(), own);
  GameObject* copy = Instantiate(r->gameObject());
  MeshRenderer* rc = copy->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sortingOrder(), 4);
  // The copied slot points at the original's clone, but the copy does not count it as its own, so
  // its material() clones again.
  EXPECT_EQ(rc->sharedMaterial(), own);
  EXPECT_NE(rc->material(), own);  // the copy makes its own
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh(), r->GetComponent<MeshFilter>()->sharedMesh());
  Mesh* ownMesh = copy->GetComponent<MeshFilter>()->mesh();
  EXPECT_NE(ownMesh, r->GetComponent<MeshFilter>()->sharedMesh());
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->mesh(), ownMesh);
}

}  // namespace
}  // namespace engine
