// ManageBundle: the bundle cache counts references per lower-cased path,
// opens each file once and unloads a bundle with its objects when the last
// reference goes; the holder component gives its reference back when its
// object is destroyed.
#include "game/manage_bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/shader.h"
#include "engine/data/zip_archive.h"
#include "engine/render/mesh_renderer.h"
#include "game/bundles_shaders_patcher.h"
#include "testing/test_world.h"

namespace {

// Exercises the bundle cache and its holder component on two small zip files made anew for each
// test. LoadFromFile takes a reference, AddRef changes the count, and a holder given a bundle
// through SetBundle takes over a reference its caller already has. The tests follow the counts
// with RefCount, and use engine::Ref, which turns empty when its object is destroyed, to see when
// a bundle is really unloaded.
class ManageBundleTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The cache is static and outlives a single test, so it is emptied here as well as in
    // TearDown.
    ManageBundle::ResetForTests();
    // The test's name is part of the folder, so two tests of this fixture do not share files.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("manage_bundle_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    for (const char* name : {"level_a", "level_b"}) {
      std::string text = std::string("notes of ") + name;
      ASSERT_TRUE(engine::WriteZip((dir_ / name).string(),
                                   {{"notes.txt", std::vector<std::uint8_t>(text.begin(), text.end())}}));
    }
  }
  // The folder is removed last, after the cache and the world that used its files.
  void TearDown() override {
    ManageBundle::ResetForTests();
    TestWorld::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const char* name) { return (dir_ / name).string(); }
  static std::string Upper(std::string s) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char may hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // Gives 0 for a bundle the cache does not know, so tests need not handle a null entry.
  static int RefCount(engine::AssetBundle* bundle) {
    const ManageBundle::ManagedBundle* entry = ManageBundle::Find(bundle);
    return entry ? entry->refCount : 0;
  }

  std::filesystem::path dir_;
};

TEST_F(ManageBundleTest, SamePathInAnyLetterCaseSharesOneBundle) {
  engine::AssetBundle* a = ManageBundle::LoadFromFile(Path("level_a"));
  ASSERT_NE(a, nullptr);
  // The upper-case path names no file on this file system: the cache answers.
  engine::AssetBundle* again = ManageBundle::LoadFromFile(Upper(Path("level_a")));
  EXPECT_EQ(again, a);
  // Each successful LoadFromFile adds a reference, even when the cache answers, so every call
  // needs its own release.
  EXPECT_EQ(RefCount(a), 2);
  ASSERT_EQ(ManageBundle::managedBundles.size(), 1u);
  std::string lower = Path("level_a");
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The entry is stored under the lower-cased path, which is why the upper-case request found it.
  EXPECT_EQ(ManageBundle::managedBundles[0].path, lower);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
}

TEST_F(ManageBundleTest, LastReferenceUnloadsTheBundleWithItsObjects) {
  engine::AssetBundle* a = ManageBundle::LoadFromFile(Path("level_a"));
  // The second load raises the count to 2, so the first release below must leave the bundle open.
  ManageBundle::LoadFromFile(Path("level_a"));
  engine::Ref<engine::AssetBundle> bundle(a);
  engine::Ref<engine::Object> notes(a->LoadAsset("notes"));
  ASSERT_TRUE(notes);

  ManageBundle::AddRef(a, -1);
  EXPECT_TRUE(bundle);
  EXPECT_EQ(RefCount(a), 1);
  ManageBundle::AddRef(a, -1);
  EXPECT_FALSE(bundle) << "unloaded at the last reference";
  EXPECT_FALSE(notes) << "with every object loaded from it";
  EXPECT_TRUE(ManageBundle::managedBundles.empty());

  ManageBundle::AddRef(a, -1);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << "a further release does nothing and logs nothing";

  engine::AssetBundle* reopened = ManageBundle::LoadFromFile(Path("level_a"));
  ASSERT_NE(reopened, nullptr);
  // The reopened bundle starts again at 1, with nothing carried over from the old entry.
  EXPECT_EQ(RefCount(reopened), 1);
}

TEST_F(ManageBundleTest, AddRefOnUnknownOrMissingBundles) {
  // Opened directly through the engine, so the cache has no entry for it.
  engine::AssetBundle* outside = engine::AssetBundle::LoadFromFile(Path("level_b"));
  ASSERT_NE(outside, nullptr);
  ManageBundle::AddRef(outside, -1);
  ManageBundle::AddRef(outside, 0);
  ManageBundle::AddRef(nullptr, 3);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
  // Only adding to an unknown bundle is an error. The calls above, with -1, with 0 and with null,
  // pass in silence.
  ManageBundle::AddRef(outside, 1);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Cannot find bundle to AddRef to: level_b"));
  EXPECT_TRUE(ManageBundle::managedBundles.empty());

  engine::Log::ClearCaptured();
  EXPECT_EQ(ManageBundle::LoadFromFile(Path("missing")), nullptr);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Couldn't load asset bundle at: " + Path("missing")));
  // A failed load leaves no empty entry behind.
  EXPECT_TRUE(ManageBundle::managedBundles.empty());
}

TEST_F(ManageBundleTest, PositiveAddRefKeepsABundleAlive) {
  engine::AssetBundle* a = ManageBundle::LoadFromFile(Path("level_a"));
  // The load gave 1 and this adds 2, making 3. Taking away 3 in one call reaches 0 and removes the
  // entry.
  ManageBundle::AddRef(a, 2);
  EXPECT_EQ(RefCount(a), 3);
  ManageBundle::AddRef(a, -3);
  EXPECT_EQ(ManageBundle::Find(a), nullptr);
}

TEST_F(ManageBundleTest, HolderSwapsAndGivesBackOnDestroy) {
  engine::AssetBundle* a = ManageBundle::LoadFromFile(Path("level_a"));
  engine::Ref<engine::AssetBundle> refA(a);
  engine::GameObject* go = engine::GameObject::Create("Model");
  ManageBundle* holder = go->AddComponent<ManageBundle>();
  // SetBundle does not raise the count: it takes over the reference from LoadFromFile, so the test
  // must not release that one itself.
  holder->SetBundle(a);
  EXPECT_EQ(RefCount(a), 1) << "the caller took the reference for the holder";

  engine::AssetBundle* b = ManageBundle::LoadFromFile(Path("level_b"));
  engine::Ref<engine::AssetBundle> refB(b);
  holder->SetBundle(b);
  EXPECT_FALSE(refA) << "the old reference was given back";
  EXPECT_EQ(RefCount(b), 1);

  // Destroy only marks the object, so the bundle stays open until the next Step carries it out.
  engine::Object::Destroy(go);
  EXPECT_TRUE(refB);
  Step();
  EXPECT_FALSE(refB);
  EXPECT_TRUE(ManageBundle::managedBundles.empty());
}

TEST_F(ManageBundleTest, HolderThatNeverWokeStillGivesBack) {
  engine::AssetBundle* a = ManageBundle::LoadFromFile(Path("level_a"));
  engine::Ref<engine::AssetBundle> refA(a);
  engine::GameObject* go = engine::GameObject::Create("Hidden");
  // The object is inactive before the component is added, so the holder never wakes and its
  // reference has to be returned by another way than the usual one.
  go->SetActive(false);
  go->AddComponent<ManageBundle>()->SetBundle(a);
  engine::Object::DestroyImmediate(go);
  Step();
  ManageBundle::LoadFromFile(Path("level_b"));  // any cache call gives it back
  EXPECT_FALSE(refA);

  // Destroyed on its own, it gives back at once.
  engine::AssetBundle* b = ManageBundle::LoadFromFile(Path("level_b"));
  engine::Ref<engine::AssetBundle> refB(b);
  // The earlier load of level_b left a reference that nobody holds, so the count is 2 here. This
  // brings it to 1, the holder's own.
  ManageBundle::AddRef(b, -1);
  engine::GameObject* other = engine::GameObject::Create("Hidden2");
  other->SetActive(false);
  ManageBundle* holder = other->AddComponent<ManageBundle>();
  holder->SetBundle(b);
  // Destroys the component and not its object; the check follows with no Step or cache call in
  // between.
  engine::Object::DestroyImmediate(holder);
  EXPECT_FALSE(refB);
}

TEST_F(ManageBundleTest, EachCopyOfAHolderHoldsItsOwnReference) {
  engine::AssetBundle* a = ManageBundle::LoadFromFile(Path("level_a"));
  engine::Ref<engine::AssetBundle> refA(a);
  engine::GameObject* original = engine::GameObject::Create("Model");
  original->AddComponent<ManageBundle>()->SetBundle(a);
  // Copying the object copies the holder too, and the copy adds its own reference. If it did not,
  // destroying the original would unload the bundle under the copy.
  engine::GameObject* copy = engine::Instantiate(original);
  EXPECT_EQ(copy->GetComponent<ManageBundle>()->assetBundle.get(), a);
  EXPECT_EQ(RefCount(a), 2);

  engine::Object::DestroyImmediate(original);
  EXPECT_TRUE(refA) << "the copy still holds it";
  engine::Object::DestroyImmediate(copy);
  EXPECT_FALSE(refA);
}

TEST_F(ManageBundleTest, BundleUnloadedBehindTheCacheIsOpenedAgain) {
  engine::AssetBundle* a = ManageBundle::LoadFromFile(Path("level_a"));
  // Unloads the bundle without telling the cache, so the entry stays but its assetBundle becomes
  // empty.
  a->Unload(true);
  EXPECT_FALSE(ManageBundle::managedBundles[0].assetBundle);
  engine::AssetBundle* again = ManageBundle::LoadFromFile(Path("level_a"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(RefCount(again), 1);
  // The file is opened again and the stale entry does not linger beside a second one. The count is
  // 1, not 2, because the old reference went with the old bundle.
  EXPECT_EQ(ManageBundle::managedBundles.size(), 1u);
}

// Materials of bundle objects are bound again to the build's shaders by
// name, keeping their render queue; a shader the build lacks is reported.
TEST_F(ManageBundleTest, ShadersPatchedByNameWithTheirQueueKept) {
  engine::World& w = world();
  auto* lit = w.CreateAsset<engine::Material>(engine::Shader::Find("Standard"));
  lit->set_name("Lit");
  // A queue set by hand, which binding the shader again could otherwise reset.
  lit->set_renderQueue(2100);
  auto* broken = w.CreateAsset<engine::Material>(static_cast<engine::Shader*>(nullptr));
  broken->set_name("Broken");
  // Clears earlier messages so that the error count below covers the patching alone.
  engine::Log::ClearCaptured();
  engine::GameObject* root = engine::GameObject::Create("Model");
  engine::GameObject* child = engine::GameObject::Create("Part");
  child->transform()->SetParent(root->transform());
  // An inactive child must be patched as well; the error about Broken shows that it was reached.
  child->SetActive(false);
  auto* renderer = child->AddComponent<engine::MeshRenderer>();
  renderer->set_sharedMaterials({lit, broken});

  BundlesShadersPatcher::PatchShaders(root);
  EXPECT_EQ(lit->shader(), engine::Shader::Find("Standard"));
  EXPECT_EQ(lit->renderQueue(), 2100);
  // The materials are changed in place, so the renderer keeps the same two objects in the same
  // order.
  EXPECT_EQ(renderer->sharedMaterials(), (std::vector<engine::Material*>{lit, broken}));
  // The two spaces surround the shader's name, which is empty because this material has no shader.
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Couldn't patch shader:  not found for material: Broken"));
  EXPECT_EQ(Count(engine::LogLevel::Error), 1);
  EXPECT_EQ(broken->shader(), nullptr);
  // Both functions accept null, so callers need no check of their own.
  BundlesShadersPatcher::PatchShader(nullptr);
  BundlesShadersPatcher::PatchShaders(nullptr);
}

}  // namespace
