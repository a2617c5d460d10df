/*
 * Writes small files under a Resources folder and checks how Resources finds them by a path
 * without its extension, builds an object from them and hands the same object back on later loads.
 * The type asked for takes part in the choice: one JSON file can come back as a data asset or as
 * text, and a type that doesn't fit gives null with an error. Picture and its loader show how a
 * further kind of asset is plugged in. The DataTest fixture supplies the data folder, the world
 * and the captured log that the tests share.
 */
#include "engine/data/resources.h"

#include <gtest/gtest.h>

#include "data_test_support.h"
#include "engine/core/world.h"
#include "engine/data/json_io.h"
#include "engine/data/text_asset.h"

using namespace engine;

namespace data_tests {
namespace {

using ResourcesTest = DataTest;

TEST_F(ResourcesTest, TextAssetsWithAndWithoutTheByteOrderMark) {
  WriteData("Resources/lockit/global.txt", "\xEF\xBB\xBFkey;English\nhello;Hello\n");
  WriteData("Resources/lockit/plain.csv", "a;b");
  auto* global = Resources::Load<TextAsset>("lockit/global");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->name(), "global");
  EXPECT_EQ(global->text(), "key;English\nhello;Hello\n");
  // Three bytes of mark plus two lines of 12 bytes give 27; text() leaves out the mark and keeps
  // the other 24.
  ASSERT_EQ(global->bytes().size(), 27u);
  EXPECT_EQ(global->bytes()[0], 0xEF);  // the raw bytes keep the mark
  EXPECT_EQ(Resources::Load<TextAsset>("lockit/plain")->text(), "a;b");
  // The same path gives the same object; an exact file name works too.
  EXPECT_EQ(Resources::Load<TextAsset>("lockit/global"), global);
  // Compared by text and not by pointer, so the test doesn't demand that both spellings share one
  // object.
  EXPECT_EQ(Resources::Load<TextAsset>("lockit/global.txt")->text(), global->text());
  EXPECT_EQ(Resources::Load("lockit/global"), global);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(ResourcesTest, MissingPathsAreNullAndQuietButEscapesAreRefused) {
  // This file lies beside the Resources folder, just where "../secret" would lead, so the null
  // below comes from the refusal and not from a missing file.
  WriteData("secret.txt", "no");
  EXPECT_EQ(Resources::Load<TextAsset>("lockit/none"), nullptr);
  EXPECT_EQ(Resources::Load<TextAsset>("nofolder/x"), nullptr);
  EXPECT_FALSE(Resources::Exists("lockit/none"));
  EXPECT_EQ(Count(LogLevel::Error), 0);
  EXPECT_EQ(Resources::Load<TextAsset>("../secret"), nullptr);
  EXPECT_EQ(Resources::Load<TextAsset>("/etc/passwd"), nullptr);
  EXPECT_EQ(Count(LogLevel::Error), 2);
  EXPECT_TRUE(Logged(LogLevel::Error, "'../secret' is not inside the resources folder"));
}

TEST_F(ResourcesTest, DataAssetsAndPrefabsFromJson) {
  WriteData("Resources/data/tuning.json", R"({"type": "AllKinds", "fields": {"count": 11}})");
  WriteData("Resources/Prefabs/hat.json",
            R"({"root": {"name": "Hat", "components": [{"type": "Probe", "fields": {"label": "hat"}}]}})");
  auto* tuning = Resources::Load<AllKinds>("data/tuning");
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(tuning->count, 11);
  EXPECT_EQ(tuning->name(), "tuning");
  EXPECT_EQ(Resources::Load<DataAsset>("data/tuning"), tuning);
  // Asked for as text, the same file is a text asset.
  auto* text = Resources::Load<TextAsset>("data/tuning");
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->text().find("AllKinds"), std::string_view::npos);

  auto* hat = Resources::Load<GameObject>("Prefabs/hat");
  ASSERT_NE(hat, nullptr);
  EXPECT_TRUE(hat->isTemplate());
  // Loading the prefab ran no callbacks; the two entries checked below come from the copy.
  EXPECT_TRUE(Journal().empty());
  GameObject* copy = Instantiate(hat);
  EXPECT_EQ(copy->scene(), scene());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"hat.Awake", "hat.OnEnable"}));

  // A record of another type is refused, naming what it is.
  EXPECT_EQ(Resources::Load<Special>("data/tuning"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "Resources: 'data/tuning' is not a Special (it is a AllKinds)"))
      << CapturedText();
}

// Stands in for the texture class: made by a loader that its owner adds.
class Picture : public Object {
 public:
  static constexpr const char* kTypeName = "Picture";
  const char* TypeName() const override { return kTypeName; }
  std::size_t size = 0;
};

TEST_F(ResourcesTest, OtherKindsLoadThroughAddedLoaders) {
  WriteData("Resources/Textures/wood.png", "\x89PNG....");
  // The file exists but nothing makes a Picture from it yet, so unlike a missing path this logs an
  // error.
  EXPECT_EQ(Resources::Load<Picture>("Textures/wood"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "'Textures/wood' is not a Picture"));

  int calls = 0;
  // The lambda holds calls by reference, so the loader has to be removed before this test returns.
  // It hands back an empty pointer when the query wants some other type.
  Resources::AddLoader("pictures", {".png", ".jpg"}, [&](const ResourceFile& file, const AssetQuery& query) {
    ++calls;
    auto p = std::make_unique<Picture>();
    if (!query.Accepts(p.get())) return std::unique_ptr<Object>();
    p->set_name(file.path);
    p->size = file.bytes.size();
    return std::unique_ptr<Object>(std::move(p));
  });
  auto* wood = Resources::Load<Picture>("Textures/wood");
  ASSERT_NE(wood, nullptr);
  // The byte 0x89, three letters and four dots make 8.
  EXPECT_EQ(wood->size, 8u);
  EXPECT_EQ(Resources::Load<Picture>("Textures/wood"), wood);
  EXPECT_EQ(calls, 1);

  // Known to Resources, so written by path in dumps.
  AssetLocation where;
  ASSERT_TRUE(Resources::Locate(wood, &where));
  EXPECT_EQ(where.resource, "Textures/wood");

  // Unloading drops the cached object, so the next load runs the loader again and calls goes from
  // 1 to 2.
  Resources::UnloadAsset(wood);
  EXPECT_NE(Resources::Load<Picture>("Textures/wood"), nullptr);
  EXPECT_EQ(calls, 2);
  Resources::RemoveLoader("pictures");
}

TEST_F(ResourcesTest, TheCacheStartsAfreshWithANewWorld) {
  WriteData("Resources/a.txt", "one");
  // Held in a Ref because the handle can still be tested after the reset has taken the asset away;
  // a raw pointer would dangle.
  Ref<TextAsset> first = Resources::Load<TextAsset>("a");
  ASSERT_TRUE(first);
  World::Reset();
  EXPECT_FALSE(first);
  WriteData("Resources/a.txt", "two");
  EXPECT_EQ(Resources::Load<TextAsset>("a")->text(), "two");
}

}  // namespace
}  // namespace data_tests
