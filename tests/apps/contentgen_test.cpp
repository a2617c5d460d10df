// The content builder: the same sources give the same bytes on every run,
// broken sources stop the build naming the file, and what it packs loads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "apps/run_command.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/text_asset.h"
#include "engine/data/texture2d.h"
#include "engine/data/type_registry.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "testing/test_world.h"

namespace {

namespace fs = std::filesystem;

using apps_tests::RunResult;

// Runs the built tool as a command, so that the tests judge it by its exit code, its printed text
// and the files it leaves.
RunResult RunContentgen(const std::string& content, const std::string& out) {
  return apps_tests::RunCommand(std::string(CRAFT_BINARY_DIR) + "/apps/contentgen/contentgen --content " + content +
                                " --out " + out);
}

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folders are made first, because ofstream does not create them. An existing file is
// overwritten.
void WriteAll(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Every file below `dir` (relative path to contents), in the folders the
// content build owns.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  // Keyed by relative path, so trees below different roots compare equal when they hold the same
  // files with the same bytes.
  std::map<std::string, std::string> out;
  for (const char* folder : {"AssetBundles", "Resources", "Scenes"}) {
    std::error_code ec;
    // A folder that does not exist sets ec, which ends its loop at once and adds nothing to the
    // map.
    for (fs::recursive_directory_iterator it(dir / folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) out[it->path().lexically_relative(dir).generic_string()] = ReadAll(it->path());
  }
  return out;
}

const std::string kContent = std::string(CRAFT_SOURCE_DIR) + "/content";

// Gives each test a temporary folder of its own, dir_, for sources and output, and removes it with
// its contents afterwards.
class Contentgen : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // mkdtemp replaces the X's in place and returns the same buffer, so this has to be a writable
    // array; dir_ keeps a copy.
    char pattern[] = "/tmp/craft-contentgen-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
  }
  void TearDown() override {
    TestWorld::TearDown();
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// Builds the real content into two separate folders and compares them with each other and with the
// data folder of the build tree. A third run, over the first folder, checks that files already up
// to date are not written again.
TEST_F(Contentgen, TheOutputIsTheSameOnEveryRunAndIsWhatTheBuildPacked) {
  const RunResult first = RunContentgen(kContent, (dir_ / "one").string());
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const RunResult second = RunContentgen(kContent, (dir_ / "two").string());
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const std::map<std::string, std::string> one = Tree(dir_ / "one");
  // Named files are checked first, because two empty trees would also compare equal.
  EXPECT_TRUE(one.count("AssetBundles/android/testbundle"));
  EXPECT_TRUE(one.count("Scenes/boot.json"));
  EXPECT_TRUE(one.count("Scenes/main.json"));
  EXPECT_TRUE(one.count("Scenes/list.json"));
  EXPECT_TRUE(one.count("Resources/lockit/global.csv"));
  EXPECT_EQ(one, Tree(dir_ / "two"));
  // This holds only while the build tree's data was made from the present sources, so build again
  // after changing the content.
  EXPECT_EQ(one, Tree(fs::path(CRAFT_BINARY_DIR) / "data"));
  // The text tables are packed as they are.
  EXPECT_EQ(one.at("Resources/lockit/global.csv"), ReadAll(kContent + "/lockit/global.csv"));

  // Running again over the same folder changes nothing.
  const auto stamp = fs::last_write_time(dir_ / "one/AssetBundles/android/testbundle");
  const RunResult again = RunContentgen(kContent, (dir_ / "one").string());
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("(0 written, " + std::to_string(one.size()) + " unchanged, 0 removed)"),
            std::string::npos)
      << again.output;
  // The time was taken before the last run. If it is the same, the file was left alone and not
  // rewritten with equal bytes.
  EXPECT_EQ(fs::last_write_time(dir_ / "one/AssetBundles/android/testbundle"), stamp);
}

// Builds into an empty folder and loads the result through the engine's own loader, so the checks
// cover the tool's writer and that loader together.
TEST_F(Contentgen, TheTestBundleLoadsWithItsModelTextureMaterialPrefabAndSound) {
  ASSERT_EQ(RunContentgen(kContent, dir_.string()).exitCode, 0);
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile((dir_ / "AssetBundles/android/testbundle").string());
  ASSERT_NE(bundle, nullptr) << CapturedText();
  engine::Mesh* blob = bundle->LoadAsset<engine::Mesh>("blob");
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->GetBlendShapeIndex("Squash"), 0);
  EXPECT_EQ(blob->GetBlendShapeIndex("Stretch"), 1);
  EXPECT_EQ(blob->bindposes().size(), 2u);
  // The blend shape flattens the sphere: its top comes down.
  std::vector<engine::Vector3> deltas, normals, tangents;
  ASSERT_TRUE(blob->GetBlendShapeFrameVertices(0, 0, deltas, normals, tangents));
  EXPECT_NEAR(blob->bounds().max().y, 0.5f, 1e-4f);
  float topDelta = 0.0f;
  // The top of the sphere is at y = 0.5, so y > 0.49 picks the vertices there. A delta of -0.175
  // brings them down to 0.325 when the shape is fully applied.
  for (int i = 0; i < blob->vertexCount(); ++i)
    if (blob->vertices()[static_cast<std::size_t>(i)].y > 0.49f) topDelta = deltas[static_cast<std::size_t>(i)].y;
  EXPECT_NEAR(topDelta, -0.175f, 1e-4f);
  // The model reads back as generated (the writer undoes the loader's
  // conversion): front faces (clockwise) and normals face outward, v rises
  // with y, and at u = 0 (the +x side) tangents run along +z.
  const std::vector<int> triangles = blob->triangles();
  const auto& positions = blob->vertices();
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const engine::Vector3 a = positions[static_cast<std::size_t>(triangles[t])];
    const engine::Vector3 b = positions[static_cast<std::size_t>(triangles[t + 1])];
    const engine::Vector3 c = positions[static_cast<std::size_t>(triangles[t + 2])];
    // The cross product is the face's normal, and a + b + c points from the origin towards the
    // face. On a sphere round the origin a positive dot product therefore means that the face
    // looks outward. ASSERT stops at the first wrong triangle.
    ASSERT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0.0f) << "triangle " << t / 3;
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // On a sphere round the origin the position itself points outward, so it serves as the
    // reference for the normal.
    EXPECT_GT(glm::dot(blob->normals()[i], positions[i]), 0.0f) << i;
    if (positions[i].y > 0.49f) {
      EXPECT_FLOAT_EQ(blob->uv()[i].y, 1.0f) << i;
    }
    // The poles are left out because x is about 0 there, which would fail the check that this side
    // lies at +x.
    if (blob->uv()[i].x == 0.0f && std::abs(positions[i].y) < 0.49f) {
      EXPECT_GT(positions[i].x, 0.0f) << i;
      EXPECT_NEAR(blob->tangents()[i].z, 1.0f, 1e-5f) << i;
    }
  }
  auto* clay = bundle->LoadAsset<engine::Material>("clay");
  ASSERT_NE(clay, nullptr);
  // Compares pointers: the material has to use the bundle's own texture object, not a second copy.
  EXPECT_EQ(clay->mainTexture(), bundle->LoadAsset<engine::Texture2D>("checker"));
  EXPECT_NE(bundle->LoadAsset<engine::GameObject>("blob_prop"), nullptr);
  EXPECT_NE(bundle->LoadAsset<engine::Texture2D>("blob_mask"), nullptr);
  EXPECT_EQ(bundle->LoadAllAssets().size(), 11u);  // two models of 3 assets each and 5 other files
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << CapturedText();
}

// Registers the render components before loading, then checks how two prefabs are wired: blob with
// a skinned renderer and bones, crate with a mesh filter and a plain renderer. It reads the bundle
// from the build tree and does not run the tool.
TEST_F(Contentgen, ModelPrefabsHoldTheRenderComponents) {
  engine::TypeRegistry::RegisterComponent<engine::MeshFilter>();
  engine::TypeRegistry::RegisterComponent<engine::MeshRenderer>();
  engine::TypeRegistry::RegisterComponent<engine::SkinnedMeshRenderer>();
  engine::AssetBundle* bundle =
      engine::AssetBundle::LoadFromFile(std::string(CRAFT_BINARY_DIR) + "/data/AssetBundles/android/testbundle");
  ASSERT_NE(bundle, nullptr);
  auto* blob = bundle->LoadAsset<engine::GameObject>("blob");
  ASSERT_NE(blob, nullptr);
  auto* skinned = blob->transform()->Find("Body")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
  ASSERT_NE(skinned, nullptr);
  EXPECT_EQ(skinned->sharedMesh(), bundle->LoadAsset<engine::Mesh>("blob"));
  ASSERT_EQ(skinned->bones().size(), 2u);
  // The order of the bones matters, since skinning pairs bone i with bind pose i of the mesh.
  EXPECT_EQ(skinned->bones()[1], blob->transform()->Find("Root/Top"));
  EXPECT_EQ(skinned->rootBone(), blob->transform()->Find("Root"));
  ASSERT_NE(skinned->sharedMaterial(), nullptr);
  EXPECT_EQ(skinned->sharedMaterial()->name(), "blob");

  auto* crate = bundle->LoadAsset<engine::GameObject>("crate");
  ASSERT_NE(crate, nullptr);
  // The mesh sits on a child with the same name as the prefab, not on the prefab's root.
  engine::GameObject* box = crate->transform()->Find("crate")->gameObject();
  ASSERT_NE(box->GetComponent<engine::MeshFilter>(), nullptr);
  EXPECT_EQ(box->GetComponent<engine::MeshFilter>()->sharedMesh(), bundle->LoadAsset<engine::Mesh>("crate"));
  ASSERT_NE(box->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(box->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name(), "crate");
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << CapturedText();
}

// Puts several faults into one run and expects a message for each, so the tool must go on checking
// after the first. The output folder already holds a file, to show that a failed build neither
// removes old files nor adds new ones.
TEST_F(Contentgen, BrokenSourcesStopTheBuildNamingTheFileAndLeaveTheOutputAlone) {
  const fs::path content = dir_ / "content";
  WriteAll(content / "scenes/good.json", R"({"objects": []})");
  WriteAll(content / "scenes/bad.json", R"({"objects": [)");
  // Entry 0 names an unknown generator. Entry 1 names a known one but has two faults, a size below
  // 1 and a parameter it does not take, and both must be reported.
  WriteAll(content / "bundles/items/bundle.json",
           R"({"generate": [{"entry": "a.png", "generator": "sparkle"},
                            {"entry": "b.png", "generator": "checker", "size": 0, "colour": "red"}]})");
  // This needs a file system that tells upper from lower case; otherwise the file would land in
  // bundles/items.
  WriteAll(content / "bundles/Items/x.txt", "x");
  WriteAll(dir_ / "out/Scenes/keep.json", "{}");
  const RunResult r = RunContentgen(content.string(), (dir_ / "out").string());
  EXPECT_EQ(r.exitCode, 1) << r.output;
  for (const std::string& text :
       {(content / "scenes/bad.json").string() + ": malformed JSON",
        (content / "bundles/items/bundle.json").string() + ": generate[0] (a.png): unknown generator 'sparkle'",
        std::string("generate[1] (b.png): size: must be a whole number from 1 to 4096"),
        std::string("generate[1] (b.png): colour: unknown parameter"),
        (content / "bundles/Items").string() + ": a bundle name is lower case"})
    EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
  EXPECT_EQ(ReadAll(dir_ / "out/Scenes/keep.json"), "{}");
  // This scene has no fault of its own, so its absence shows that one bad source keeps the good
  // ones from being written too.
  EXPECT_FALSE(fs::exists(dir_ / "out/Scenes/good.json"));
}

// The output starts with two leftovers in folders the build owns and one file in Saves, which it
// does not own and must leave alone.
TEST_F(Contentgen, FilesOfEarlierBuildsThatAreNoLongerMadeAreRemoved) {
  const fs::path content = dir_ / "content";
  WriteAll(content / "scenes/one.json", R"({"objects": []})");
  WriteAll(content / "resources/Data/notes.txt", "notes");
  WriteAll(dir_ / "out/Scenes/old.json", "{}");
  WriteAll(dir_ / "out/AssetBundles/android/gone", "zip");
  WriteAll(dir_ / "out/Saves/mine.txt", "not the build's");
  const RunResult r = RunContentgen(content.string(), (dir_ / "out").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Written are one.json and notes.txt; removed are old.json and gone.
  EXPECT_NE(r.output.find("(2 written, 0 unchanged, 2 removed)"), std::string::npos) << r.output;
  EXPECT_EQ(ReadAll(dir_ / "out/Resources/Data/notes.txt"), "notes");
  EXPECT_TRUE(fs::exists(dir_ / "out/Scenes/one.json"));
  EXPECT_FALSE(fs::exists(dir_ / "out/Scenes/old.json"));
  // Its only bundle was removed, and the folders left empty by that must go as well.
  EXPECT_FALSE(fs::exists(dir_ / "out/AssetBundles"));
  EXPECT_EQ(ReadAll(dir_ / "out/Saves/mine.txt"), "not the build's");
}

}  // namespace
