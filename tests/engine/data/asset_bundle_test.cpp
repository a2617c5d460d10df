/*
 * Opens asset bundles, which are zip archives, and checks what comes out: assets by name and type,
 * shared instances, references between entries, scenes, and what unloading destroys. One group of
 * tests reads a prepared bundle; the others pack entries with WriteBundle into the data folder and
 * open the file by its path. Loading runs from the archive's directory over a check of an entry's
 * first bytes to the decoded, cached object. Error counts matter as much as results: a failure
 * should give null and one message, so tests clear the captured log between steps.
 */
#include "engine/data/asset_bundle.h"

#include <gtest/gtest.h>

#include "data_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/audio_clip.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/sprite.h"
#include "engine/data/text_asset.h"
#include "engine/data/texture2d.h"
#include "engine/data/zip_archive.h"

using namespace engine;

namespace data_tests {
namespace {

class Bundles : public DataTest {
 protected:
  // A bundle file of the data folder, from entries.
  std::string WriteBundle(const std::string& name, const ZipEntries& entries) {
    std::optional<std::vector<std::uint8_t>> zip = BuildZip(entries);
    EXPECT_TRUE(zip.has_value());
    // The file name becomes the bundle's name, which later shows up in error messages and in
    // references such as {"bundle": "items"}.
    const std::string relative = "AssetBundles/android/" + name;
    WriteData(relative, std::string(zip->begin(), zip->end()));
    return (folder() / relative).string();
  }
};

TEST_F(Bundles, TheTestBundleOffersItsAssetsByNameInAnyCaseAndCachesThem) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(kTestBundle);
  ASSERT_NE(bundle, nullptr) << CapturedText();
  EXPECT_EQ(bundle->name(), "testbundle");
  // The prefab comes first although the others are in alphabetical order: the manifest sets the
  // order, and LoadAllAssets follows it below.
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"prefabs/blob_prop.json", "materials/clay.mat.json", "models/blob.glb",
                                      "models/crate.glb", "sounds/pop.wav", "textures/blob_mask.png",
                                      "textures/checker.png"}));
  EXPECT_FALSE(bundle->isStreamedSceneAssetBundle());
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{bundle});

  Mesh* blob = bundle->LoadAsset<Mesh>("blob");
  ASSERT_NE(blob, nullptr);
  EXPECT_GT(blob->vertexCount(), 200);  // a 12 x 16 sphere
  // Fatal on a mismatch, because the next line reads shape 0.
  ASSERT_EQ(blob->blendShapeCount(), 2);
  EXPECT_EQ(blob->GetBlendShapeName(0), "Squash");
  EXPECT_EQ(blob->bindposes().size(), 2u);
  EXPECT_EQ(blob->boneWeights().size(), static_cast<std::size_t>(blob->vertexCount()));
  // Folder, extension and letter case are optional in a name. Comparing pointers also shows that
  // the spellings share one cached mesh and do not decode it again.
  for (const char* name : {"BLOB", "models/blob.glb", "Models/Blob", "models/blob"})
    EXPECT_EQ(bundle->LoadAsset<Mesh>(name), blob) << name;

  Texture2D* checker = bundle->LoadAsset<Texture2D>("checker");
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->width(), 32);
  EXPECT_EQ(checker->GetPixels32()[0], Color32(0xF2, 0xE6, 0xD9, 0xFF));  // the bottom left cell
  auto* clay = bundle->LoadAsset<Material>("clay");
  ASSERT_NE(clay, nullptr);
  EXPECT_EQ(clay->mainTexture(), checker);  // the material's reference finds the same texture
  EXPECT_EQ(clay->mainTextureScale(), Vector2(2.0f, 2.0f));
  // One image serves two types under the same name. The sprite wraps the texture already loaded,
  // and asking for the texture again below shows that the sprite did not take its place in the
  // cache.
  Sprite* sprite = bundle->LoadAsset<Sprite>("checker");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture(), checker);
  EXPECT_EQ(bundle->LoadAsset<Texture2D>("checker"), checker);

  auto* pop = bundle->LoadAsset<AudioClip>("pop");
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->channels(), 1);
  EXPECT_EQ(pop->frequency(), 22050);
  // At 22050 samples per second this is 2646 / 22050 = 0.12 seconds of sound.
  EXPECT_EQ(pop->samples(), 2646);

  // The prefab holds the model's prefab, nested; a template outside every scene.
  auto* prop = bundle->LoadAsset<GameObject>("blob_prop");
  ASSERT_NE(prop, nullptr);
  EXPECT_TRUE(prop->isTemplate());
  Transform* model = prop->transform()->Find("Model");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->localPosition(), Vector3(0.0f, 0.5f, 0.0f));
  EXPECT_NE(model->Find("Body"), nullptr);
  // A slash descends one level, so this looks for Top among the children of Root.
  EXPECT_NE(model->Find("Root/Top"), nullptr);
  // The prefab stays outside the scenes; only its copy joins the current one.
  GameObject* copy = Instantiate(prop);
  EXPECT_EQ(copy->scene(), scene());
  // The first asset is the one the manifest puts first.
  EXPECT_EQ(bundle->LoadAllAssets().front(), prop);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(Bundles, AnAssetIsLocatedByItsBundleAndName) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(kTestBundle);
  ASSERT_NE(bundle, nullptr);
  Mesh* blob = bundle->LoadAsset<Mesh>("blob");
  AssetLocation where;
  // Goes from the object back to its address. The name comes back in its short form, without
  // folder and extension.
  ASSERT_TRUE(AssetResolvers::Locate(blob, &where));
  EXPECT_EQ(where.bundle, "testbundle");
  EXPECT_EQ(where.name, "blob");
  // The opposite direction, from address to object. Bundle and asset names are both written in
  // another case than the stored ones, and the result must still be the cached texture.
  AssetLocation location{"TestBundle", "CHECKER", ""};
  EXPECT_EQ(AssetResolvers::Resolve<Texture2D>(location), bundle->LoadAsset<Texture2D>("checker"));
}

TEST_F(Bundles, UnloadingWithObjectsDestroysTheAssetsSoHandlesReadMissing) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(kTestBundle);
  ASSERT_NE(bundle, nullptr);
  // Handles, since these objects are looked at again after they are destroyed.
  Ref<Mesh> mesh = bundle->LoadAsset<Mesh>("blob");
  Ref<Material> material = bundle->LoadAsset<Material>("clay");
  Ref<GameObject> prefab = bundle->LoadAsset<GameObject>("blob_prop");
  Ref<Transform> prefabChild = prefab->transform()->Find("Model");
  Ref<AssetBundle> handle = bundle;
  // Without this check a failed load would leave an empty handle, and the expectations after the
  // unload would pass for the wrong reason.
  ASSERT_TRUE(mesh && material && prefab && prefabChild);
  GameObject* placed = Instantiate(prefab.get());

  // With true the bundle takes along what it loaded, children of prefabs included, and then
  // itself. The plain pointer must not be used from here on.
  bundle->Unload(true);
  EXPECT_FALSE(mesh);
  EXPECT_FALSE(material);
  EXPECT_FALSE(prefab);
  EXPECT_FALSE(prefabChild);
  EXPECT_FALSE(handle);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  // A reference into a bundle that is no longer loaded resolves to null; the error count at the
  // end shows that it logs nothing.
  EXPECT_EQ(AssetResolvers::Resolve<Mesh>(AssetLocation{"testbundle", "blob", ""}), nullptr);
  // Copies already in a scene are the scene's; they stay.
  EXPECT_FALSE(placed->destroyed());
  // Runs a frame with the placed copy still in the scene although its bundle's assets are gone;
  // this must not log an error.
  Step();

  // The file can be opened again, giving new assets.
  AssetBundle* again = AssetBundle::LoadFromFile(kTestBundle);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->LoadAsset<Mesh>("blob"), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(Bundles, UnloadingWithoutObjectsKeepsTheAssets) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(kTestBundle);
  ASSERT_NE(bundle, nullptr);
  Ref<Mesh> mesh = bundle->LoadAsset<Mesh>("blob");
  // With false only the bundle goes. The mesh stays valid with its data, but it can no longer be
  // reached through the bundle.
  bundle->Unload(false);
  EXPECT_TRUE(mesh);
  EXPECT_EQ(mesh->blendShapeCount(), 2);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(Bundles, OpeningTheSamePathTwiceGivesTheLoadedBundleAndAnError) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(kTestBundle);
  ASSERT_NE(bundle, nullptr);
  // The detour through .. spells the same file differently, so paths must be compared after they
  // are normalised. The caller gets the bundle already open, along with an error.
  EXPECT_EQ(AssetBundle::LoadFromFile(std::string(CRAFT_BINARY_DIR) + "/data/AssetBundles/android/../android/testbundle"),
            bundle);
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "is already loaded (bundle 'testbundle')")) << CapturedText();
  // Another file of the same name is refused.
  const std::string other = WriteBundle("testbundle", {{"note.txt", Text("hi")}});
  // Same name but a different path: here the result is null, because references find a bundle by
  // name and two of one name could not be told apart.
  EXPECT_EQ(AssetBundle::LoadFromFile(other), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "another bundle named 'testbundle' is already loaded")) << CapturedText();
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(Bundles, AMissingOrCorruptFileGivesNullAndOneErrorNamingIt) {
  WriteData("AssetBundles/android/garbage", "this is not a zip archive at all, just some text");
  // A valid archive to cut in half. A zip keeps its directory at the end, so the first half starts
  // out correctly but has lost the list of its entries.
  std::vector<std::uint8_t> good = *BuildZip({{"a.txt", Text("aaaa")}, {"b.txt", Text("bbbb")}});
  WriteData("AssetBundles/android/cut", std::string(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
  for (const char* name : {"missing", "garbage", "cut"}) {
    Log::ClearCaptured();
    const std::string path = (folder() / "AssetBundles/android" / name).string();
    EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr) << name;
    EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
    // The message must contain the full path that was asked for, so that a missing file can be
    // found from the log alone.
    EXPECT_TRUE(Logged(LogLevel::Error, path)) << CapturedText();
  }
  // There is no path for bytes in memory, so the name passed in stands in its place in the
  // message.
  EXPECT_EQ(AssetBundle::LoadFromMemory({1, 2, 3}, "tiny"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "tiny: cannot open zip archive"));
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(Bundles, AMissingAssetOrAnAssetOfAnotherTypeIsOneErrorNamingBundleAndAsset) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(kTestBundle);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->LoadAsset<Mesh>("nothing"), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "AssetBundle 'testbundle': no asset named 'nothing'")) << CapturedText();
  EXPECT_FALSE(bundle->Contains("nothing"));
  EXPECT_TRUE(bundle->Contains("Checker"));
  Log::ClearCaptured();
  // The name exists, but as an image. The message has to tell this apart from a missing asset by
  // giving both the wanted and the actual type.
  EXPECT_EQ(bundle->LoadAsset<Mesh>("checker"), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "AssetBundle 'testbundle': 'checker' is not a Mesh (it is a Texture2D)"))
      << CapturedText();
  // References that find nothing are logged by the file asking, not here.
  Log::ClearCaptured();
  EXPECT_EQ(AssetResolvers::Resolve<Mesh>(AssetLocation{"testbundle", "nothing", ""}), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

TEST_F(Bundles, DamagedFilesAreOneErrorEachAndTheRestLoads) {
  // Real entries from the prepared bundle, used twice: damaged under one name and untouched under
  // another, so a failure can only come from the damage.
  const std::vector<std::uint8_t> glb = TestBundleEntry("models/blob.glb");
  const std::vector<std::uint8_t> png = TestBundleEntry("textures/checker.png");
  const std::vector<std::uint8_t> wav = TestBundleEntry("sounds/pop.wav");
  ASSERT_FALSE(glb.empty() || png.empty() || wav.empty());
  std::vector<std::uint8_t> badWav = wav;
  // In the usual header layout the encoding tag starts at byte 20, after RIFF, size, WAVE, fmt and
  // the chunk size (5 x 4 bytes). Plain PCM is 1; the 2 written here returns in the expected
  // message.
  badWav[20] = 2;  // ADPCM
  // The cut image keeps 60 bytes, more than the 33 of its signature and header chunk, so the
  // damage lies behind a good beginning and shows up only while decoding.
  const std::string path = WriteBundle(
      "damaged", {{"models/cut.glb", std::vector<std::uint8_t>(glb.begin(), glb.begin() + 600)},
                  {"textures/cut.png", std::vector<std::uint8_t>(png.begin(), png.begin() + 60)},
                  {"sounds/odd.wav", badWav},
                  {"prefabs/broken.json", Text(R"({"root": {"name": )")},
                  {"models/good.glb", glb},
                  {"textures/good.png", png},
                  {"sounds/good.wav", wav}});
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  std::vector<Object*> all = bundle->LoadAllAssets();
  // One error per damaged file: two cut ones, the odd sound and the broken prefab. An image can be
  // asked for as texture and as sprite, but must still be reported once.
  EXPECT_EQ(Count(LogLevel::Error), 4) << CapturedText();
  for (const char* file : {"damaged/models/cut.glb: ", "damaged/textures/cut.png", "damaged/sounds/odd.wav: ",
                           "damaged/prefabs/broken.json: malformed JSON"})
    EXPECT_TRUE(Logged(LogLevel::Error, file)) << file << "\n" << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "unsupported WAV encoding 2"));
  EXPECT_NE(bundle->LoadAsset<Mesh>("good"), nullptr);
  EXPECT_NE(bundle->LoadAsset<Texture2D>("good"), nullptr);
  EXPECT_NE(bundle->LoadAsset<AudioClip>("good"), nullptr);
  // A file that failed must leave no half-built object in the list.
  for (Object* o : all) EXPECT_EQ(o->name().find("cut"), std::string::npos) << o->name();

  // Asking again for a file that failed says so once, without reading it again.
  Log::ClearCaptured();
  // The failure is remembered in the cache, so the message is about the earlier attempt and not
  // about the content again.
  EXPECT_EQ(bundle->LoadAsset<Mesh>("cut"), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "AssetBundle 'damaged': 'cut' can't be loaded (its file failed to load before)"))
      << CapturedText();
}

// An entry's first bytes are checked before the rest is inflated: a file of
// another kind, or one far larger than its own header allows (a small entry
// that inflates to tens of megabytes), is refused without reading it all.
TEST_F(Bundles, EntriesAreCheckedByTheirHeaderBeforeTheyAreInflated) {
  // PNG stores its numbers with the highest byte first: 13 is written as 00 00 00 0D.
  auto be32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  // Signature, length 13, the IHDR tag, then width and height of 64: 8 + 4 + 4 + 4 + 4 = 24
  // believable bytes. What follows is zeros, which compress to very little.
  std::vector<std::uint8_t> bomb = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  be32(bomb, 13);
  bomb.insert(bomb.end(), {'I', 'H', 'D', 'R'});
  be32(bomb, 64);
  be32(bomb, 64);
  bomb.resize(bomb.size() + (40u << 20), 0);  // deflates to a few tens of kilobytes
  // RIFF sizes have the lowest byte first, so this header promises 36 bytes after its first 8, a
  // file of 44 in total.
  std::vector<std::uint8_t> wavBomb = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'};
  wavBomb.resize(wavBomb.size() + (20u << 20), 0);
  const std::vector<std::uint8_t> png = TestBundleEntry("textures/checker.png");
  const std::string path = WriteBundle("headers", {{"textures/bomb.png", bomb},
                                                   {"textures/fake.png", Text("hello, not a picture")},
                                                   {"sounds/bomb.wav", wavBomb},
                                                   {"data/fake.json", Text("PK\x03\x04 zipped?")},
                                                   {"textures/good.png", png}});
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  bundle->LoadAllAssets();
  // Four refusals, one for each bad entry; good.png in the same archive must load regardless.
  EXPECT_EQ(Count(LogLevel::Error), 4) << CapturedText();
  // The 24 header bytes plus 40 x 1048576 zeros give 41943064. A 64 x 64 picture can't need that
  // much, so the size alone is reason to refuse it.
  EXPECT_TRUE(Logged(LogLevel::Error, "entry 'textures/bomb.png' declares 41943064 bytes, more than the limit of 1084691 "))
      << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "(what its header allows)")) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error,
                     "AssetBundle 'headers': entry textures/fake.png: it is not a PNG or JPEG image (it starts with "
                     "68 65 6c 6c 6f 2c 20 6e)"))
      << CapturedText();
  // The 12 header bytes plus 20 x 1048576 zeros give 20971532, against the 36 + 8 = 44 that the
  // header allows.
  EXPECT_TRUE(Logged(LogLevel::Error, "entry 'sounds/bomb.wav' declares 20971532 bytes, more than the limit of 44 "))
      << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "entry data/fake.json: it is not JSON")) << CapturedText();
  EXPECT_NE(bundle->LoadAsset<Texture2D>("good"), nullptr);
}

TEST_F(Bundles, ScenesDataAssetsTextsAndReferencesInsideTheBundle) {
  const char* prefab = R"({"root": {"name": "Hat", "components": [{"type": "Probe", "fields": {"label": "hat"}}]}})";
  // Bare names point into the bundle the file comes from; a component field
  // naming a prefab gets the prefab root's component.
  const char* scene = R"({"objects": [
    {"prefab": {"name": "hat"}, "name": "Red hat"},
    {"name": "Fan", "components": [{"type": "Probe", "fields": {"label": "fan", "buddy": {"bundle": "items", "name": "hat"}}}]}
  ]})";
  // Two ways to mark a scene appear here, the scenes folder and the .scene.json ending. Other JSON
  // entries are told apart by content: a root makes a prefab, a type makes a data asset.
  const std::string path =
      WriteBundle("items", {{"hat.json", Text(prefab)},
                            {"scenes/shop.json", Text(scene)},
                            {"lobby.scene.json", Text(R"({"objects": [{"name": "Lobby"}]})")},
                            {"data/tuning.json", Text(R"({"type": "AllKinds", "fields": {"count": 12}})")},
                            {"notes.txt", Text("\xEF\xBB\xBFhello")}});
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
  // Scenes and assets are listed apart; no entry appears in both lists.
  EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"scenes/shop.json", "lobby.scene.json"}));
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"hat.json", "data/tuning.json", "notes.txt"}));

  EXPECT_TRUE(SceneManager::SceneExists("shop"));
  // The scene manager finds the scene by its bare name because the bundle is loaded. The scene's
  // path then begins with the bundle's name.
  Scene* shop = SceneManager::LoadScene("shop");
  ASSERT_NE(shop, nullptr) << CapturedText();
  EXPECT_EQ(shop->path(), "items/scenes/shop.json");
  GameObject* hat = GameObject::Find("Red hat");
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(hat->GetComponent<Probe>()->label, "hat");
  Probe* fan = GameObject::Find("Fan")->GetComponent<Probe>();
  auto* hatPrefab = bundle->LoadAsset<GameObject>("hat");
  ASSERT_NE(hatPrefab, nullptr);
  // The field must point at the component on the prefab itself, not at the one on the copy placed
  // as Red hat. It also has to be the same cached prefab that LoadAsset returns.
  EXPECT_EQ(fan->buddy.get(), hatPrefab->GetComponent<Probe>());
  // Asking for a component type gives the component on the prefab's root.
  EXPECT_EQ(bundle->LoadAsset<Probe>("hat"), hatPrefab->GetComponent<Probe>());
  // Loaded additively, so it joins the shop scene instead of replacing it.
  EXPECT_NE(SceneManager::LoadScene("lobby", LoadSceneMode::Additive), nullptr);

  auto* tuning = bundle->LoadAsset<AllKinds>("tuning");
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(tuning->count, 12);
  // The same JSON asked for as text is a text asset; texts lose the byte-order mark.
  auto* tuningText = bundle->LoadAsset<TextAsset>("tuning");
  ASSERT_NE(tuningText, nullptr);
  EXPECT_NE(tuningText->text().find("AllKinds"), std::string_view::npos);
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("notes")->text(), "hello");
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();

  // Unloaded, the bundle offers its scenes no more.
  bundle->Unload(true);
  EXPECT_FALSE(SceneManager::SceneExists("shop"));
}

TEST_F(Bundles, PrefabsThatReferToEachOtherLoadWithoutLooping) {
  const std::string path = WriteBundle(
      "loop", {{"a.json", Text(R"({"root": {"name": "A", "children": [{"prefab": {"name": "b"}}]}})")},
               {"b.json", Text(R"({"root": {"name": "B", "children": [{"prefab": {"name": "a"}}]}})")}});
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  // Loading a needs b, and b in turn asks for a, which is still being built. That inner request
  // has to fail at once: waiting or starting over would not end.
  auto* a = bundle->LoadAsset<GameObject>("a");
  ASSERT_NE(a, nullptr);
  // b loaded while a was loading, so its copy of a is left out (and logged).
  ASSERT_EQ(a->transform()->childCount(), 1);
  // The child is the copy of B, and it is empty because its own reference to a could not be
  // filled.
  EXPECT_EQ(a->transform()->GetChild(0)->childCount(), 0);
  // The error names b's file, since that is where the reference that failed is written.
  EXPECT_TRUE(Logged(LogLevel::Error, "loop/b.json")) << CapturedText();
}

}  // namespace
}  // namespace data_tests
