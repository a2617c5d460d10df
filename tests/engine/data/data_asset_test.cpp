/*
 * Loads data assets from JSON text and checks the fields, the name and the captured log that
 * result, then copies assets and writes them back to text. References to tokens are looked up
 * through a MemoryResolver, which a test creates before it loads or writes. Objects made with
 * CreateAsset belong to the fixture's world, so the tests hold them as plain pointers.
 */
#include "engine/data/data_asset.h"

#include <gtest/gtest.h>

#include "data_test_support.h"
#include "engine/core/world.h"
#include "engine/data/json_io.h"

using namespace engine;

namespace data_tests {
namespace {

using DataAssets = DataTest;

TEST_F(DataAssets, LoadsARecordOfARegisteredType) {
  // The constructor registers the resolver, so it has to exist before Load looks up "gem".
  MemoryResolver bundle;
  Token* gem = world().CreateAsset<Token>("gem");
  bundle.Put("level1", gem);
  auto asset = DataAsset::Load(Bytes(R"({
    "type": "Special", "name": "Level 1",
    "fields": {"count": 4, "extra": 9, "token": {"name": "gem"},
               "inners": [{"label": "first"}]}
  })"),
                               "level1/level_01.json", "level1");
  ASSERT_NE(asset, nullptr);
  auto* special = dynamic_cast<Special*>(asset.get());
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->name(), "Level 1");
  EXPECT_EQ(special->count, 4);
  EXPECT_EQ(special->extra, 9);
  EXPECT_EQ(special->token.get(), gem);  // a bare name points into the file's bundle
  ASSERT_EQ(special->inners.size(), 1u);
  EXPECT_EQ(special->inners[0].label, "first");
  // The record gives no label, so the default set in the base class AllKinds stays.
  EXPECT_EQ(special->label, "default");
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();

  // Without a name, the file names it; typed loading checks the type.
  auto typed = DataAsset::LoadAs<AllKinds>(Bytes(R"({"type": "AllKinds"})"), "items/crown_gold.json");
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->name(), "crown_gold");
}

TEST_F(DataAssets, BadRecordsGiveOneErrorNamingTheFile) {
  struct Row {
    const char* text;
    const char* message;
  };
  // Probe is registered, but as a component, so it gets the same message as the unregistered
  // Dragon.
  const Row rows[] = {
      {"{\"type\": ", "bad.json: malformed JSON"},
      {"[]", "bad.json: a data asset must be a JSON object"},
      {R"({"fields": {}})", "bad.json: the data asset names no \"type\""},
      {R"({"type": "Dragon"})", "bad.json: unknown data asset type 'Dragon'"},
      {R"({"type": "Probe"})", "bad.json: unknown data asset type 'Probe'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Clearing for each row makes the count of one below belong to that row alone.
    Log::ClearCaptured();
    EXPECT_EQ(DataAsset::Load(Bytes(row.text), "bad.json"), nullptr);
    EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, row.message)) << CapturedText();
  }
  Log::ClearCaptured();
  EXPECT_EQ(DataAsset::LoadAs<Special>(Bytes(R"({"type": "AllKinds"})"), "bad.json"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "bad.json: the data asset is a AllKinds, not a Special"));

  // Field problems keep the defaults and still give the asset.
  Log::ClearCaptured();
  auto partly = DataAsset::LoadAs<AllKinds>(
      Bytes(R"({"type": "AllKinds", "fields": {"count": "x", "label": "ok", "token": {"id": 1}}, "extra": 1})"),
      "partly.json");
  ASSERT_NE(partly, nullptr);
  EXPECT_EQ(partly->count, 3);
  EXPECT_EQ(partly->label, "ok");
  // The two errors are the text in count and the token given by id; the stray top-level key is a
  // warning and does not count.
  EXPECT_EQ(Count(LogLevel::Error), 2) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Error, "partly.json: AllKinds 'partly', field 'token': references by id only work"));
  EXPECT_TRUE(Logged(LogLevel::Warning, "unknown key 'extra' ignored"));
}

TEST_F(DataAssets, InstantiateMakesAnIndependentCopy) {
  Token* gem = world().CreateAsset<Token>("gem");
  AllKinds* original = world().CreateAsset<AllKinds>();
  original->set_name("Level");
  original->token = gem;
  // Index 0 is valid because the AllKinds constructor gives inners one element.
  original->inners[0].label = "head";
  original->numbers = {1, 2, 3};

  AllKinds* clone = Instantiate(original);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, original);
  EXPECT_EQ(clone->name(), "Level(Clone)");
  EXPECT_EQ(clone->token.get(), gem);  // shared asset
  clone->inners[0].label = "changed";
  clone->numbers.push_back(4);
  EXPECT_EQ(original->inners[0].label, "head");
  EXPECT_EQ(original->numbers.size(), 3u);
  // The clone lives in the pool: destroying it leaves the original.
  Ref<AllKinds> handle = clone;
  Object::DestroyImmediate(clone);
  EXPECT_FALSE(handle);
  EXPECT_EQ(original->count, 3);
}

TEST_F(DataAssets, ToJsonReadsBack) {
  MemoryResolver bundle;
  Token* gem = world().CreateAsset<Token>("gem");
  bundle.Put("shop", gem);
  Special s;
  s.set_name("Deal");
  s.extra = 5;
  s.flavor = Flavor::Mint;
  s.token = gem;
  std::string text = s.ToJson();
  // No bundle is passed here, so the written token reference has to carry "shop" itself for the
  // resolver to find gem.
  auto back = DataAsset::LoadAs<Special>(Bytes(text), "deal.json");
  ASSERT_NE(back, nullptr) << text;
  EXPECT_EQ(back->name(), "Deal");
  EXPECT_EQ(back->extra, 5);
  EXPECT_EQ(back->flavor, Flavor::Mint);
  EXPECT_EQ(back->token.get(), gem);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

}  // namespace
}  // namespace data_tests
