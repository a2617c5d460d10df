/*
 * Feeds asset files held in memory to LoadAssetFile and checks the objects, their names and the
 * log lines that come back. A file's path gives its kind and name, the kind picks the loader, and
 * for plain JSON the content decides further. The tests lean on the order of the returned assets
 * and on the captured log, so error counts are checked, or the log cleared, before a failure is
 * provoked. The last test writes files to disk and reads them back through Resources::Load, where
 * the requested type picks the object out of a file.
 */
#include "engine/data/asset_loaders.h"

#include <gtest/gtest.h>

#include "data_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/audio_clip.h"
#include "engine/data/gltf_loader.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/resources.h"
#include "engine/data/sprite.h"
#include "engine/data/text_asset.h"
#include "engine/data/texture2d.h"

using namespace engine;

namespace data_tests {
namespace {

// Derives name and kind from the path just as the first test checks them. The second member joins
// bundle and path, so "hat.json" becomes "b/hat.json", the prefix the log checks below look for.
AssetFile File(const std::string& path, const std::vector<std::uint8_t>& bytes, const std::string& bundle = "b") {
  return AssetFile{AssetNameOf(path), bundle + "/" + path, bundle, AssetKindOf(path), bytes};
}

// Stand-ins for the render components, with the field names model prefabs fill.
class FakeMeshFilter : public Component {
  ENGINE_COMPONENT(FakeMeshFilter)
  ENGINE_FIELDS(FakeMeshFilter, FIELD(sharedMesh))
 public:
  Ref<Mesh> sharedMesh;
};
// Holds the materials for the two renderers below, which pull the field into their own lists
// through FIELD_BASE. It is not registered under a component name itself.
class FakeRenderer : public Component {
  ENGINE_FIELDS(FakeRenderer, FIELD(materials))
 public:
  std::vector<Ref<Material>> materials;
};
class FakeMeshRenderer : public FakeRenderer {
  ENGINE_COMPONENT(FakeMeshRenderer)
  ENGINE_FIELDS(FakeMeshRenderer, FIELD_BASE(FakeRenderer))
};
// Carries its mesh itself, whereas the plain mesh renderer relies on a mesh filter on the same
// object.
class FakeSkinnedRenderer : public FakeRenderer {
  ENGINE_COMPONENT(FakeSkinnedRenderer)
  ENGINE_FIELDS(FakeSkinnedRenderer, FIELD_BASE(FakeRenderer), FIELD(sharedMesh), FIELD(bones), FIELD(rootBone),
                FIELD(blendShapeWeights))
 public:
  Ref<Mesh> sharedMesh;
  // The order counts: skinned vertices refer to bones by index, so the test compares entry by
  // entry.
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;
  std::vector<float> blendShapeWeights;
};

using AssetLoaders = DataTest;

TEST_F(AssetLoaders, KindsAndNamesComeFromTheFileName) {
  struct Case {
    const char* path;
    AssetKind kind;
    const char* name;
  };
  // Suffixes match in any letter case, and ".mat.json" or ".scene.json" wins over plain ".json".
  // Just the known ending is cut, so "v1.2.txt" keeps "v1.2". A name is not left empty: ".hidden"
  // stays whole, and ".mat.json" is still a material but loses only ".json", giving ".mat".
  const Case cases[] = {
      {"models/Blob.glb", AssetKind::Model, "Blob"},       {"a/b/scene.GLTF", AssetKind::Model, "scene"},
      {"Wood.Mat.Json", AssetKind::Material, "Wood"},      {"scenes/shop.json", AssetKind::Json, "shop"},
      {"lobby.scene.json", AssetKind::Scene, "lobby"},     {"t/icon.PNG", AssetKind::Image, "icon"},
      {"photo.jpeg", AssetKind::Image, "photo"},           {"pop.wav", AssetKind::Audio, "pop"},
      {"global.csv", AssetKind::Text, "global"},           {"data.bytes", AssetKind::Text, "data"},
      {"v1.2.txt", AssetKind::Text, "v1.2"},               {"README", AssetKind::Text, "README"},
      {".hidden", AssetKind::Text, ".hidden"},             {".mat.json", AssetKind::Material, ".mat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssetKindOf(c.path), c.kind) << c.path;
    EXPECT_EQ(AssetNameOf(c.path), c.name) << c.path;
  }
}

TEST_F(AssetLoaders, JsonFilesBecomePrefabsDataAssetsOrTexts) {
  // The keys of a plain .json file decide what it becomes: "root" gives a template GameObject,
  // "type" with "fields" gives a data asset of that type, and anything else that parses stays
  // text.
  AssetLoadResult prefab = LoadAssetFile(File("hat.json", Text(R"({"root": {"name": "Hat"}})")));
  ASSERT_EQ(prefab.assets.size(), 1u);
  auto* hat = dynamic_cast<GameObject*>(prefab.assets[0]);
  ASSERT_NE(hat, nullptr);
  EXPECT_TRUE(hat->isTemplate());
  AssetLoadResult data = LoadAssetFile(File("tuning.json", Text(R"({"type": "AllKinds", "fields": {"count": 4}})")));
  ASSERT_EQ(data.assets.size(), 1u);
  EXPECT_EQ(dynamic_cast<AllKinds*>(data.assets[0])->count, 4);
  AssetLoadResult plain = LoadAssetFile(File("list.json", Text(R"({"scenes": ["a"]})")));
  ASSERT_EQ(plain.assets.size(), 1u);
  // The text is the file's own characters, not JSON that was parsed and written out again.
  EXPECT_EQ(dynamic_cast<TextAsset*>(plain.assets[0])->text(), R"({"scenes": ["a"]})");
  // As text, even a file that is not JSON reads.
  AssetLoadResult text = LoadAssetFile(File("broken.json", Text("{nope")), AssetLoadMode::AsText);
  ASSERT_EQ(text.assets.size(), 1u);
  EXPECT_EQ(dynamic_cast<TextAsset*>(text.assets[0])->text(), "{nope");
  // Nothing may have been logged up to here, so the single error counted below belongs to the
  // broken file alone. The same bytes loaded as text just above raised none.
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
  AssetLoadResult broken = LoadAssetFile(File("broken.json", Text("{nope")));
  EXPECT_TRUE(broken.failed);
  EXPECT_TRUE(broken.assets.empty());
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "b/broken.json: malformed JSON"));
}

TEST_F(AssetLoaders, MaterialFilesSetShaderValuesTexturesAndKeywords) {
  MemoryResolver resolver;
  auto* wood = world().CreateAsset<Texture2D>(2, 2);
  wood->set_name("wood");
  // The material names its textures without a bundle, so they are looked up in the file's own
  // bundle. That is "b", the default of File(), and the texture has to be there before the load.
  resolver.Put("b", wood);
  // Covers the alternative spellings of a value: a colour as hex or as an array, a vector as an
  // object, a texture as a bare reference or wrapped with scale and offset, and null for no
  // texture. The key starting with slashes must not raise an error.
  const char* json = R"({
    "// note": "every kind of value",
    "shader": "Unlit/Color",
    "renderQueue": 2450,
    "colors": {"_Color": "#FF000080", "_Tint": [0, 1, 0]},
    "vectors": {"_Wind": {"x": 1, "y": 2, "z": 3, "w": 4}},
    "floats": {"_Cutoff": 0.25, "_Steps": 3},
    "textures": {"_MainTex": {"texture": {"name": "wood"}, "scale": [2, 3], "offset": [0.5, 0]},
                 "_Detail": {"name": "wood"}, "_Empty": null},
    "keywords": ["_ALPHATEST_ON"]
  })";
  AssetLoadResult loaded = LoadAssetFile(File("materials/floor.mat.json", Text(json)));
  ASSERT_EQ(loaded.assets.size(), 1u);
  auto* m = dynamic_cast<Material*>(loaded.assets[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name(), "floor");
  EXPECT_EQ(m->shader()->name(), "Unlit/Color");
  EXPECT_EQ(m->renderQueue(), 2450);
  // The last hex pair is alpha: 0x80 is 128, so 128/255, about 0.502.
  EXPECT_EQ(m->GetColor("_Color"), Color(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
  // Three numbers leave alpha at 1.
  EXPECT_EQ(m->GetColor("_Tint"), Color(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(m->GetVector("_Wind"), Vector4(1.0f, 2.0f, 3.0f, 4.0f));
  EXPECT_FLOAT_EQ(m->GetFloat("_Steps"), 3.0f);
  // The main texture is the "_MainTex" entry. Comparing pointers shows that the material refers to
  // the resolver's texture and not to a second one.
  EXPECT_EQ(m->mainTexture(), wood);
  EXPECT_EQ(m->mainTextureScale(), Vector2(2.0f, 3.0f));
  EXPECT_EQ(m->mainTextureOffset(), Vector2(0.5f, 0.0f));
  EXPECT_EQ(m->GetTexture("_Detail"), wood);
  EXPECT_TRUE(m->IsKeywordEnabled("_ALPHATEST_ON"));
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(AssetLoaders, MaterialProblemsNameTheFileAndTheMaterialStillLoads) {
  // Four separate problems in one file. Each costs its own entry and no more: the unknown shader
  // falls back to "Standard", the missing texture stays null, and the unknown key is a warning
  // rather than an error.
  const char* json = R"({"shader": "Nope/Missing", "colors": {"_Color": "red"},
    "textures": {"_MainTex": {"name": "gone"}}, "shine": 1})";
  AssetLoadResult loaded = LoadAssetFile(File("materials/odd.mat.json", Text(json)));
  ASSERT_EQ(loaded.assets.size(), 1u);
  auto* m = dynamic_cast<Material*>(loaded.assets[0]);
  EXPECT_EQ(m->shader()->name(), "Standard");
  EXPECT_EQ(m->mainTexture(), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "b/materials/odd.mat.json: shader: no shader named 'Nope/Missing'")) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "b/materials/odd.mat.json: colors '_Color'")) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "b/materials/odd.mat.json: texture '_MainTex': missing asset 'gone' in bundle 'b'"))
      << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Warning, "b/materials/odd.mat.json: shine: unknown key")) << CapturedText();
  // Drops the messages of the first file so that the count of one below covers the second file
  // alone.
  Log::ClearCaptured();
  // The array is valid JSON, but with no object at the top there is nothing to build a material
  // from, so the whole load fails.
  EXPECT_TRUE(LoadAssetFile(File("materials/list.mat.json", Text("[1, 2]"))).failed);
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "b/materials/list.mat.json: a material file is an object"));
}

TEST_F(AssetLoaders, ModelsGiveAPrefabOfTheNodeTreeThenMeshesMaterialsAndTextures) {
  const std::vector<std::uint8_t> glb = TestBundleEntry("models/blob.glb");
  ASSERT_FALSE(glb.empty());
  // Without render components the prefab holds the nodes only.
  AssetLoadResult bare = LoadAssetFile(File("models/blob.glb", glb));
  ASSERT_EQ(bare.assets.size(), 3u);  // prefab, mesh, material
  auto* bareRoot = dynamic_cast<GameObject*>(bare.assets[0]);
  ASSERT_NE(bareRoot, nullptr);
  EXPECT_EQ(bareRoot->name(), "blob");
  EXPECT_EQ(bareRoot->transform()->Find("Body")->gameObject()->components().size(), 1u);  // the transform

  // The loader finds render components by these registered names, so registration has to come
  // after the bare load above. Done earlier, it would give the "Body" node more than its
  // transform.
  TypeRegistry::RegisterComponent<FakeMeshFilter>("MeshFilter");
  TypeRegistry::RegisterComponent<FakeMeshRenderer>("MeshRenderer");
  TypeRegistry::RegisterComponent<FakeSkinnedRenderer>("SkinnedMeshRenderer");
  AssetLoadResult loaded = LoadAssetFile(File("models/blob.glb", glb));
  ASSERT_EQ(loaded.assets.size(), 3u);
  // The casts by index rely on the fixed order: prefab first, then meshes, then materials.
  auto* root = dynamic_cast<GameObject*>(loaded.assets[0]);
  auto* mesh = dynamic_cast<Mesh*>(loaded.assets[1]);
  auto* material = dynamic_cast<Material*>(loaded.assets[2]);
  ASSERT_TRUE(root && mesh && material);
  EXPECT_EQ(mesh->name(), "blob");
  // The bytes 0xE6, 0xBF and 0x99 are 230, 191 and 153, so roughly 0.90, 0.75 and 0.60.
  EXPECT_EQ(material->color(), Color(0xE6 / 255.0f, 0xBF / 255.0f, 0x99 / 255.0f, 1.0f));
  Transform* bodyT = root->transform()->Find("Body");
  Transform* rootBone = root->transform()->Find("Root");
  // Find takes a path of child names, so this is the child "Top" of "Root".
  Transform* topBone = root->transform()->Find("Root/Top");
  ASSERT_TRUE(bodyT && rootBone && topBone);
  EXPECT_NEAR(topBone->localPosition().y, 0.25f, 1e-6f);
  auto* skinned = bodyT->gameObject()->GetComponent<FakeSkinnedRenderer>();
  ASSERT_NE(skinned, nullptr);
  EXPECT_EQ(skinned->sharedMesh.get(), mesh);
  ASSERT_EQ(skinned->materials.size(), 1u);
  EXPECT_EQ(skinned->materials[0].get(), material);
  ASSERT_EQ(skinned->bones.size(), 2u);
  EXPECT_EQ(skinned->bones[0].get(), rootBone);
  EXPECT_EQ(skinned->bones[1].get(), topBone);
  EXPECT_EQ(skinned->rootBone.get(), rootBone);
  // One weight for each of the mesh's two blend shapes, starting at zero.
  EXPECT_EQ(skinned->blendShapeWeights, (std::vector<float>{0.0f, 0.0f}));

  // A copy's bones are the copy's own transforms.
  GameObject* copy = Instantiate(root);
  auto* copied = copy->transform()->Find("Body")->gameObject()->GetComponent<FakeSkinnedRenderer>();
  // References inside the copied tree must move to the copy, or animating it would bend the
  // template's bones. The mesh lies outside the tree and stays shared, as the next check shows.
  EXPECT_EQ(copied->bones[1].get(), copy->transform()->Find("Root/Top"));
  EXPECT_EQ(copied->sharedMesh.get(), mesh);

  // A mesh without bones or blend shapes gets a filter and a renderer.
  AssetLoadResult crate = LoadAssetFile(File("models/crate.glb", TestBundleEntry("models/crate.glb")));
  ASSERT_EQ(crate.assets.size(), 3u);
  // The node "crate" sits below the prefab's root, so it has to be looked up even though the file
  // has the same name.
  GameObject* node = dynamic_cast<GameObject*>(crate.assets[0])->transform()->Find("crate")->gameObject();
  ASSERT_NE(node->GetComponent<FakeMeshFilter>(), nullptr);
  EXPECT_EQ(node->GetComponent<FakeMeshFilter>()->sharedMesh.get(), crate.assets[1]);
  ASSERT_NE(node->GetComponent<FakeMeshRenderer>(), nullptr);
  EXPECT_EQ(node->GetComponent<FakeMeshRenderer>()->materials[0].get(), crate.assets[2]);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(AssetLoaders, ImagesAndSoundsLoadAndDamagedOnesFailWithOneError) {
  const std::vector<std::uint8_t> png = TestBundleEntry("textures/checker.png");
  AssetLoadResult texture = LoadAssetFile(File("textures/checker.png", png));
  ASSERT_EQ(texture.assets.size(), 1u);
  auto* t = dynamic_cast<Texture2D*>(texture.assets[0]);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name(), "checker");
  // The sprite is not among the returned assets, which hold just the texture; it is asked for
  // through the texture.
  Sprite* sprite = SpriteOfTexture(t);
  ASSERT_NE(sprite, nullptr);
  // The sprite covers the whole 32 by 32 texture, and the pivot is in pixels, so its centre is 16,
  // 16.
  EXPECT_EQ(sprite->rect(), Rect(0.0f, 0.0f, 32.0f, 32.0f));
  EXPECT_EQ(sprite->pivot(), Vector2(16.0f, 16.0f));
  AssetLoadResult sound = LoadAssetFile(File("sounds/pop.wav", TestBundleEntry("sounds/pop.wav")));
  ASSERT_EQ(sound.assets.size(), 1u);
  EXPECT_EQ(dynamic_cast<AudioClip*>(sound.assets[0])->frequency(), 22050);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();

  // A PNG ends with an IEND chunk of 12 bytes, so losing 10 bytes damages the closing chunk while
  // the pixel data before it can still be whole. The load must fail even so.
  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() - 10));
  AssetLoadResult bad = LoadAssetFile(File("textures/cut.png", cut));
  EXPECT_TRUE(bad.failed);
  EXPECT_TRUE(bad.assets.empty());
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "b/textures/cut.png")) << CapturedText();
}

TEST_F(AssetLoaders, ResourcesLoadTexturesSpritesModelsSoundsAndMaterials) {
  // Earlier tests call LoadAssetFile directly; this one goes through Resources, so the loaders are
  // registered before the first Load.
  RegisterAssetLoaders();
  // Files are written with their extension, while the Load calls below leave it out.
  auto put = [&](const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteData("Resources/" + path, std::string(bytes.begin(), bytes.end()));
  };
  put("Textures/checker.png", TestBundleEntry("textures/checker.png"));
  put("Models/blob.glb", TestBundleEntry("models/blob.glb"));
  put("Sounds/pop.wav", TestBundleEntry("sounds/pop.wav"));
  put("Materials/floor.mat.json",
      Text(R"({"shader": "Standard", "textures": {"_MainTex": {"resource": "Textures/checker"}}})"));

  auto* checker = Resources::Load<Texture2D>("Textures/checker");
  ASSERT_NE(checker, nullptr) << CapturedText();
  EXPECT_EQ(checker->width(), 32);
  // The same path as the texture above; the requested type decides that the sprite is returned.
  Sprite* sprite = Resources::Load<Sprite>("Textures/checker");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture()->width(), 32);
  Mesh* mesh = Resources::Load<Mesh>("Models/blob");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->blendShapeCount(), 2);
  auto* prefab = Resources::Load<GameObject>("Models/blob");
  ASSERT_NE(prefab, nullptr);
  EXPECT_NE(prefab->transform()->Find("Root/Top"), nullptr);
  // 2646 samples at the 22050 Hz checked in the previous test are 0.12 seconds.
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/pop")->samples(), 2646);
  // Only ".json" is dropped from a resource path, so ".mat" stays here although the asset's name
  // would be plain "floor".
  auto* floor = Resources::Load<Material>("Materials/floor.mat");
  ASSERT_NE(floor, nullptr);
  // The material's reference by resource path and the direct Load must yield one shared texture
  // object; the next check asks the same of a repeated Load.
  EXPECT_EQ(floor->mainTexture(), checker);
  EXPECT_EQ(Resources::Load<Texture2D>("Textures/checker"), checker);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

}  // namespace
}  // namespace data_tests
