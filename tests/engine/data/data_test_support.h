// Shared pieces of the data-layer tests: a world fixture with a temporary
// read-only data folder, an in-memory asset resolver standing in for bundles,
// the test bundle the content build makes, and small component and data-asset
// types with fields of every kind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/data/asset_resolver.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"
#include "engine/data/type_registry.h"
#include "engine/data/zip_archive.h"
#include "testing/test_world.h"

namespace data_tests {

// --- types with fields ---

enum class Flavor { Vanilla, Chocolate, Mint = 7 };
ENGINE_ENUM(Flavor, Vanilla, Chocolate, Mint)
enum class Plain { A, B, C };  // no name table: numbers only

// A plain asset that resolvers hand out.
class Token : public engine::Object {
 public:
  static constexpr const char* kTypeName = "Token";
  explicit Token(std::string name = "token") : engine::Object(std::move(name)) {}
  const char* TypeName() const override { return kTypeName; }
};

struct Inner {
  ENGINE_FIELDS(Inner, FIELD(label), FIELD(offset), FIELD(flavor))
 public:
  std::string label = "inner";
  engine::Vector3 offset{0.0f, 1.0f, 0.0f};
  Flavor flavor = Flavor::Vanilla;
};

// One field of every kind, each with a default that is not the type's zero.
class AllKinds : public engine::DataAsset {
  ENGINE_DATA_ASSET(AllKinds)
  ENGINE_FIELDS(AllKinds, FIELD(flag), FIELD(count), FIELD(big), FIELD(small), FIELD(ratio), FIELD(precise),
                FIELD(label), FIELD(flavor), FIELD(plain), FIELD(v2), FIELD(v3), FIELD(v4), FIELD(turn), FIELD(tint),
                FIELD(area), FIELD(curve), FIELD(ramp), FIELD(numbers), FIELD(names), FIELD(inner), FIELD(inners),
                FIELD(grid), FIELD(token), FIELD(tokens), FIELD_AS("renamed", hidden), FIELD(size))

 public:
  enum class Size { Small, Large };
  ENGINE_NESTED_ENUM(Size, Small, Large)

  AllKinds() {
    curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    inners.resize(1);
  }
  bool flag = true;
  int count = 3;
  long long big = -5;
  std::uint8_t small = 5;
  float ratio = 0.5f;
  double precise = 0.25;
  std::string label = "default";
  Flavor flavor = Flavor::Chocolate;
  Plain plain = Plain::B;
  engine::Vector2 v2{1.0f, 2.0f};
  engine::Vector3 v3{1.0f, 2.0f, 3.0f};
  engine::Vector4 v4{1.0f, 2.0f, 3.0f, 4.0f};
  engine::Quaternion turn = engine::Quat::Euler(0.0f, 45.0f, 0.0f);
  engine::Color tint = engine::Color(0.25f, 0.5f, 0.75f, 1.0f);
  engine::Rect area{1.0f, 2.0f, 3.0f, 4.0f};
  engine::AnimationCurve curve;
  engine::Gradient ramp;
  std::vector<int> numbers{1, 2};
  std::vector<std::string> names{"a"};
  Inner inner;
  std::vector<Inner> inners;
  std::vector<std::vector<float>> grid{{1.0f}};
  engine::Ref<Token> token;
  std::vector<engine::Ref<Token>> tokens;
  int hidden = 9;
  Size size = Size::Small;
};

// A data asset that derives from another one with fields.
class Special : public AllKinds {
  ENGINE_DATA_ASSET(Special)
  ENGINE_FIELDS(Special, FIELD_BASE(AllKinds), FIELD(extra))

 public:
  int extra = 1;
};

// A scene component that writes its callbacks into a journal and records
// what its references held when it woke.
class Probe : public engine::Behaviour {
  ENGINE_COMPONENT(Probe)
  ENGINE_FIELDS(Probe, FIELD(label), FIELD(speed), FIELD(target), FIELD(buddy), FIELD(other), FIELD(token),
                FIELD(list))

 public:
  std::string label = "p";
  float speed = 1.0f;
  engine::Ref<engine::Transform> target;
  engine::Ref<Probe> buddy;
  engine::Ref<engine::GameObject> other;
  engine::Ref<Token> token;
  std::vector<engine::Ref<engine::GameObject>> list;

  std::string targetAtAwake = "-";
  std::size_t probesSeenAtAwake = 0;
  void Awake() override {
    targetAtAwake = target ? target->gameObject()->name() : "none";
    probesSeenAtAwake = engine::FindObjectsOfType<Probe>(true).size();
    Note("Awake");
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }

 private:
  void Note(const char* what) { Journal().push_back(label + "." + what); }
};

// A second component type, for overrides by index and type checks.
class Tally : public engine::Component {
  ENGINE_COMPONENT(Tally)
  ENGINE_FIELDS(Tally, FIELD(value))

 public:
  int value = 0;
};

inline void RegisterTestTypes() {
  engine::TypeRegistry::RegisterDataAsset<AllKinds>();
  engine::TypeRegistry::RegisterDataAsset<Special>();
  engine::TypeRegistry::RegisterComponent<Probe>();
  engine::TypeRegistry::RegisterComponent<Tally>();
}

// --- an in-memory stand-in for bundles ---

class MemoryResolver : public engine::AssetResolver {
 public:
  MemoryResolver() { engine::AssetResolvers::Add(this); }
  void Put(const std::string& bundle, engine::Object* asset) { assets_[{bundle, asset->name()}].push_back(asset); }
  engine::Object* ResolveInBundle(std::string_view bundle, std::string_view name,
                                  const engine::AssetQuery& query) override {
    ++requests;
    auto it = assets_.find({std::string(bundle), std::string(name)});
    if (it == assets_.end()) return nullptr;
    for (engine::Object* o : it->second)
      if (query.Accepts(o)) return o;
    return nullptr;
  }
  bool Locate(const engine::Object* asset, engine::AssetLocation* out) const override {
    for (const auto& [key, list] : assets_)
      for (engine::Object* o : list)
        if (o == asset) {
          out->bundle = key.first;
          out->name = key.second;
          return true;
        }
    return false;
  }
  int requests = 0;

 private:
  std::map<std::pair<std::string, std::string>, std::vector<engine::Object*>> assets_;
};

// --- the content build's test bundle (from content/bundles/testbundle) ---

inline const std::string kTestBundle = std::string(CRAFT_BINARY_DIR) + "/data/AssetBundles/android/testbundle";

// One file of the test bundle; empty when the bundle or the entry is missing.
inline std::vector<std::uint8_t> TestBundleEntry(const std::string& entry) {
  std::unique_ptr<engine::ZipArchive> zip = engine::ZipArchive::OpenFile(kTestBundle);
  if (!zip) return {};
  return zip->Read(entry).value_or(std::vector<std::uint8_t>{});
}

inline std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// --- the fixture ---

class DataTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    RegisterTestTypes();
    Probe::Journal().clear();
    char pattern[] = "/tmp/craft_data_test_XXXXXX";
    char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    folder_ = made;
    engine::Application::set_streamingAssetsPath(folder_.string());
  }
  void TearDown() override {
    TestWorld::TearDown();
    engine::Application::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Writes a file below the data folder, making its folders.
  void WriteData(const std::string& relative, const std::string& bytes) {
    std::filesystem::path p = folder_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
  std::vector<std::string>& Journal() { return Probe::Journal(); }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace data_tests
