/*
 * Checks how objects with declared fields turn into JSON and back. WriteFieldsOf produces the
 * JSON, ReadFieldsOf applies it to an existing object, and a ReadContext supplies the file name
 * that messages start with. Because reading works on an object that is already constructed, its
 * defaults show through wherever the JSON is silent or wrong. Asset references depend on a
 * registered MemoryResolver in both directions, and the type registry is tested at the end, both
 * directly and through DumpObject.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "data_test_support.h"
#include "engine/core/world.h"
#include "engine/data/json_io.h"

using namespace engine;

namespace data_tests {
namespace {

using Fields = DataTest;

bool Near(float a, float b) { return std::fabs(a - b) < 1e-5f; }
// Compares the rotations by the angle between them, not by component: a turn is written as Euler
// angles, so its four numbers need not come back bit for bit.
bool Near(const Quaternion& a, const Quaternion& b) { return Quat::Angle(a, b) < 1e-3f; }

// Each row changes one field away from its default; writing the object and
// reading the JSON into a fresh object must give the changed value back.
struct RoundTrip {
  // Used only as the trace label, which is why entries such as "ratio (infinite)" need not be real
  // field names.
  const char* field;
  std::function<void(AllKinds&)> change;
  // Gets the changed object first and then the one under test, which is either an untouched
  // default or the loaded object. Some rows look only at the second.
  std::function<bool(const AllKinds&, const AllKinds&)> same;
};

TEST_F(Fields, EveryKindRoundTripsThroughJson) {
  Token* red = world().CreateAsset<Token>("red");
  Token* blue = world().CreateAsset<Token>("blue");
  // Writing a token asks the resolver where it lives, and reading asks it for the asset by bundle
  // and name, so both tokens have to be in it before the loop.
  MemoryResolver bundle;
  bundle.Put("tokens", red);
  bundle.Put("tokens", blue);

  // The values sit where a conversion would show: the lowest long long, 255 as the top of an 8-bit
  // field, 1/3 as a double that short decimals cannot hold, text with quotes, a line break and a
  // non-ASCII letter, and a Flavor of 42 that has no name to be written by.
  const std::vector<RoundTrip> rows = {
      {"flag", [](AllKinds& a) { a.flag = false; }, [](auto& a, auto& b) { return a.flag == b.flag; }},
      {"count", [](AllKinds& a) { a.count = -123456; }, [](auto& a, auto& b) { return a.count == b.count; }},
      {"big", [](AllKinds& a) { a.big = std::numeric_limits<long long>::min(); },
       [](auto& a, auto& b) { return a.big == b.big; }},
      {"small", [](AllKinds& a) { a.small = 255; }, [](auto& a, auto& b) { return a.small == b.small; }},
      {"ratio", [](AllKinds& a) { a.ratio = 0.1f; }, [](auto& a, auto& b) { return a.ratio == b.ratio; }},
      {"ratio (infinite)", [](AllKinds& a) { a.ratio = -std::numeric_limits<float>::infinity(); },
       [](auto& a, auto& b) { return a.ratio == b.ratio; }},
      {"precise", [](AllKinds& a) { a.precise = 1.0 / 3.0; }, [](auto& a, auto& b) { return a.precise == b.precise; }},
      {"label", [](AllKinds& a) { a.label = "h\xC3\xA9llo \"quoted\"\n"; },
       [](auto& a, auto& b) { return a.label == b.label; }},
      {"flavor (named)", [](AllKinds& a) { a.flavor = Flavor::Mint; },
       [](auto& a, auto& b) { return a.flavor == b.flavor; }},
      {"flavor (unnamed value)", [](AllKinds& a) { a.flavor = static_cast<Flavor>(42); },
       [](auto& a, auto& b) { return a.flavor == b.flavor; }},
      {"plain", [](AllKinds& a) { a.plain = Plain::C; }, [](auto& a, auto& b) { return a.plain == b.plain; }},
      {"v2", [](AllKinds& a) { a.v2 = {-1.5f, 8.25f}; }, [](auto& a, auto& b) { return a.v2 == b.v2; }},
      {"v3", [](AllKinds& a) { a.v3 = {0.3f, -0.7f, 1e-7f}; }, [](auto& a, auto& b) { return a.v3 == b.v3; }},
      {"v4", [](AllKinds& a) { a.v4 = {9, 8, 7, 6}; }, [](auto& a, auto& b) { return a.v4 == b.v4; }},
      {"turn", [](AllKinds& a) { a.turn = Quat::Euler(30.0f, -120.0f, 10.0f); },
       [](auto& a, auto& b) { return Near(a.turn, b.turn); }},
      {"tint", [](AllKinds& a) { a.tint = Color(0.1f, 0.2f, 0.3f, 0.4f); },
       [](auto& a, auto& b) { return a.tint == b.tint; }},
      {"area", [](AllKinds& a) { a.area = Rect(-1.0f, 0.5f, 10.0f, 20.0f); },
       [](auto& a, auto& b) { return a.area == b.area; }},
      {"curve",
       [](AllKinds& a) {
         a.curve = AnimationCurve({Keyframe(0, 1, 0.5f, -0.5f), Keyframe(2, 3, 1, 2)});
         a.curve.postWrapMode = WrapMode::PingPong;
       },
       [](auto& a, auto& b) { return a.curve.keys() == b.curve.keys() && b.curve.postWrapMode == WrapMode::PingPong; }},
      {"ramp",
       [](AllKinds& a) {
         a.ramp.SetKeys({{Color::red(), 0.0f}, {Color::blue(), 0.6f}}, {{0.5f, 0.0f}, {1.0f, 1.0f}});
         a.ramp.mode = GradientMode::Fixed;
       },
       [](auto& a, auto& b) {
         // Key times and alphas are compared with a tolerance. Evaluate(0.3) falls between the
         // color keys at 0 and 0.6, so it also depends on the Fixed mode having been restored.
         return b.ramp.mode == GradientMode::Fixed && b.ramp.colorKeys().size() == 2 &&
                b.ramp.colorKeys()[1].color == Color::blue() && Near(b.ramp.colorKeys()[1].time, 0.6f) &&
                b.ramp.alphaKeys().size() == 2 && Near(b.ramp.alphaKeys()[0].alpha, 0.5f) &&
                b.ramp.Evaluate(0.3f) == a.ramp.Evaluate(0.3f);
       }},
      {"numbers", [](AllKinds& a) { a.numbers = {}; }, [](auto& a, auto& b) { return a.numbers == b.numbers; }},
      {"names", [](AllKinds& a) { a.names = {"x", "", "z"}; }, [](auto& a, auto& b) { return a.names == b.names; }},
      {"inner",
       [](AllKinds& a) {
         a.inner.label = "changed";
         a.inner.flavor = Flavor::Mint;
       },
       [](auto& a, auto& b) { return a.inner.label == b.inner.label && b.inner.flavor == Flavor::Mint; }},
      {"inners",
       [](AllKinds& a) {
         // The constructor gives one element, so this adds two default ones. Only the last is
         // changed, which shows that elements keep their positions.
         a.inners.resize(3);
         a.inners[2].offset = {4, 5, 6};
       },
       [](auto& a, auto& b) { return b.inners.size() == 3 && b.inners[2].offset == a.inners[2].offset; }},
      {"grid", [](AllKinds& a) { a.grid = {{1, 2}, {}, {3}}; }, [](auto& a, auto& b) { return a.grid == b.grid; }},
      {"token", [&](AllKinds& a) { a.token = blue; }, [&](auto&, auto& b) { return b.token.get() == blue; }},
      {"tokens", [&](AllKinds& a) { a.tokens = {red, nullptr, blue}; },
       [&](auto&, auto& b) {
         // The null in the middle has to survive as an entry; if it were dropped, blue would move
         // to index 1 and the size would be 2.
         return b.tokens.size() == 3 && b.tokens[0].get() == red && !b.tokens[1] && b.tokens[2].get() == blue;
       }},
      {"renamed", [](AllKinds& a) { a.hidden = -1; }, [](auto& a, auto& b) { return a.hidden == b.hidden; }},
      {"size (an enum inside a class)", [](AllKinds& a) { a.size = AllKinds::Size::Large; },
       [](auto& a, auto& b) { return a.size == b.size; }},
  };

  const AllKinds defaults;
  for (const RoundTrip& row : rows) {
    SCOPED_TRACE(row.field);
    AllKinds changed;
    row.change(changed);
    // A change that equals the default would pass the final comparison even if the field were
    // never written or read, so such a row stops the test here.
    ASSERT_FALSE(row.same(changed, defaults)) << "the row must change the field";
    Json json = WriteFieldsOf(changed);
    // Through text, as files go.
    Json reparsed;
    ASSERT_TRUE(ParseJson(JsonText(json, 2), "roundtrip.json", &reparsed));
    AllKinds loaded;
    ReadContext ctx("roundtrip.json");
    EXPECT_TRUE(ReadFieldsOf(reparsed, loaded, ctx)) << JsonText(json, 2);
    EXPECT_TRUE(row.same(changed, loaded)) << JsonText(json, 2);
  }
  // The log is not cleared between rows, so this count covers the whole loop.
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(Fields, WritesReadableValues) {
  AllKinds a;
  a.ratio = 0.1f;
  a.flavor = Flavor::Mint;
  a.plain = Plain::C;
  a.turn = Quat::Euler(0.0f, 90.0f, 0.0f);
  Json json = WriteFieldsOf(a);
  EXPECT_EQ(json["ratio"].dump(), "0.1");  // not 0.10000000149011612
  EXPECT_EQ(json["flavor"], "Mint");
  // Plain has no name table, so its value is written as a number: A is 0, B is 1 and C is 2.
  EXPECT_EQ(json["plain"], 2);
  // FIELD_AS stores the member hidden under the key "renamed", so the C++ name must not appear in
  // the output.
  EXPECT_EQ(json["renamed"], 9);
  EXPECT_EQ(json["size"], "Small");
  EXPECT_FALSE(json.contains("hidden"));
  ASSERT_TRUE(json["turn"].is_array());
  // The array holds the angles in x, y, z order, so index 1 is the 90 degrees about y. The
  // tolerance allows for the trip through a quaternion.
  EXPECT_NEAR(json["turn"][1].get<double>(), 90.0, 1e-3);
  EXPECT_EQ(json["token"], nullptr);
}

// Needs no engine base class: the field list alone lets WriteFieldsOf and ReadFieldsOf handle it,
// including a list of enums.
struct Settings {
  ENGINE_FIELDS(Settings, FIELD(language), FIELD(languages), FIELD(wrap))
 public:
  SystemLanguage language = SystemLanguage::English;
  std::vector<SystemLanguage> languages;
  WrapMode wrap = WrapMode::Clamp;
};

TEST_F(Fields, CoreEnumsGoByName) {
  Settings s;
  s.language = SystemLanguage::ChineseSimplified;
  s.languages = {SystemLanguage::Hindi, SystemLanguage::Unknown};
  Json json = WriteFieldsOf(s);
  // The field wrap was never set and is still written, so the output holds default values too.
  EXPECT_EQ(json, Json::parse(R"({"language": "ChineseSimplified", "languages": ["Hindi", "Unknown"],
                                  "wrap": "Clamp"})"));
  Settings back;
  ReadContext ctx("settings.json");
  ASSERT_TRUE(ReadFieldsOf(Json::parse(R"({"language": "Japanese", "wrap": "PingPong"})"), back, ctx));
  EXPECT_EQ(back.language, SystemLanguage::Japanese);
  EXPECT_EQ(back.wrap, WrapMode::PingPong);
}

// Other spellings that hand-written files may use.
TEST_F(Fields, ReadsTheAlternativeForms) {
  // Each entry differs from what the writer produces. A whole number written as 4.0 suits an int,
  // an enum name may differ in case, a named enum also takes its number, and a rotation given as
  // an object with w is a quaternion, while an array means Euler angles.
  Json json = Json::parse(R"({
    "count": 4.0,
    "flavor": "mint",
    "plain": 0,
    "v3": {"x": 1, "y": 2, "z": 3},
    "turn": {"x": 0, "y": 0, "z": 0, "w": 1},
    "tint": "#FF000080",
    "area": [5, 6, 7, 8],
    "curve": [[0, 0], [1, 5]],
    "ratio": "Infinity",
    "inner": {"flavor": 7}
  })");
  AllKinds a;
  ReadContext ctx("forms.json");
  EXPECT_TRUE(ReadFieldsOf(json, a, ctx)) << CapturedText();
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(a.flavor, Flavor::Mint);
  EXPECT_EQ(a.plain, Plain::A);
  EXPECT_EQ(a.v3, Vector3(1, 2, 3));
  EXPECT_TRUE(Near(a.turn, Quat::Identity()));
  // The last two hex digits are alpha: 80 in hex is 8 * 16 = 128, hence 128 / 255.
  EXPECT_TRUE(a.tint == Color(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
  EXPECT_EQ(a.area, Rect(5, 6, 7, 8));
  ASSERT_EQ(a.curve.length(), 2);
  // The bare pairs are time and value, so the key [1, 5] gives 5 at time 1.
  EXPECT_FLOAT_EQ(a.curve.Evaluate(1.0f), 5.0f);
  EXPECT_TRUE(std::isinf(a.ratio));
  // Mint is declared as 7, so the number 7 selects it; as the third name without a value it would
  // have been 2.
  EXPECT_EQ(a.inner.flavor, Flavor::Mint);
  EXPECT_EQ(a.inner.label, "inner");
}

TEST_F(Fields, AbsentFieldsKeepTheConstructorDefaults) {
  AllKinds a;
  // Emptying the list first means both elements have to be built while reading, so their values
  // can only come from the JSON or from Inner's own defaults.
  a.inners.clear();
  ReadContext ctx("partial.json");
  ASSERT_TRUE(ReadFieldsOf(Json::parse(R"({"label": "set", "inners": [{"label": "first"}, {}]})"), a, ctx));
  const AllKinds defaults;
  EXPECT_EQ(a.label, "set");
  EXPECT_EQ(a.count, defaults.count);
  EXPECT_EQ(a.v3, defaults.v3);
  EXPECT_TRUE(a.tint == defaults.tint);
  EXPECT_EQ(a.curve.keys(), defaults.curve.keys());
  ASSERT_EQ(a.inners.size(), 2u);
  EXPECT_EQ(a.inners[0].label, "first");
  EXPECT_EQ(a.inners[0].offset, Vector3(0, 1, 0));  // the record's own default
  EXPECT_EQ(a.inners[1].label, "inner");
}

// A value of the wrong type logs one error naming the file and the field and
// keeps the value; the other fields of the same object still load.
TEST_F(Fields, WrongTypesKeepTheValueAndNameTheField) {
  struct Row {
    const char* json;
    const char* fieldInMessage;
  };
  // Several rows are the right JSON type with an unusable value: 300 does not fit 8 bits, 1e300 is
  // beyond a float, 2.5 has a fraction, and "B" fails because Plain has no names. An array for
  // turn must hold three angles, so four numbers are refused. The last token row is well formed,
  // but no resolver here has an asset called red.
  const Row rows[] = {
      {R"({"flag": 1})", "field 'flag'"},
      {R"({"count": "three"})", "field 'count'"},
      {R"({"count": 2.5})", "field 'count'"},
      {R"({"small": 300})", "field 'small'"},
      {R"({"ratio": 1e300})", "field 'ratio'"},
      {R"({"label": 5})", "field 'label'"},
      {R"({"flavor": "Strawberry"})", "field 'flavor'"},
      {R"({"plain": "B"})", "field 'plain'"},
      {R"({"v3": [1, 2]})", "field 'v3'"},
      {R"({"v3": [1, "2", 3]})", "field 'v3'"},
      {R"({"turn": [1, 2, 3, 4]})", "field 'turn'"},
      {R"({"tint": "#GG0000"})", "field 'tint'"},
      {R"({"area": true})", "field 'area'"},
      {R"({"curve": {"keys": [[0]]}})", "field 'curve'"},
      {R"({"ramp": {"colorKeys": [{"time": 0}]}})", "field 'ramp'"},
      {R"({"numbers": {"0": 1}})", "field 'numbers'"},
      {R"({"numbers": [1, "x", 3]})", "field 'numbers[1]'"},
      {R"({"inner": [1]})", "field 'inner'"},
      {R"({"inners": [{"offset": "up"}]})", "field 'inners[0].offset'"},
      {R"({"token": "red"})", "field 'token'"},
      {R"({"token": {"id": 3}})", "field 'token'"},
      {R"({"token": {"name": "red"}})", "field 'token'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    Log::ClearCaptured();
    AllKinds a;
    AllKinds original;
    Json json = Json::parse(row.json);
    // Adds a good label next to the bad field to show that reading goes on. The row that tests
    // label itself keeps its 5, which would otherwise be overwritten.
    json["label"] = json.contains("label") ? json["label"] : Json("still read");
    ReadContext ctx("wrong.json");
    // The last argument describes the object and goes into the message between the file name and
    // the field.
    EXPECT_FALSE(ReadFieldsOf(json, a, ctx, "AllKinds 'x'"));
    EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, std::string("wrong.json: AllKinds 'x', ") + row.fieldInMessage))
        << CapturedText();
    // The value is kept (compare the whole object's dump, minus the label).
    Json after = WriteFieldsOf(a), before = WriteFieldsOf(original);
    // False only for the row with the bad label; there the label stays in both dumps and has to
    // match the default.
    if (json["label"] == "still read") {
      EXPECT_EQ(a.label, "still read");
      after.erase("label");
      before.erase("label");
    }
    // Rows whose error lies inside a list, such as 'numbers[1]', skip the comparison. That list
    // has three entries in the JSON and two by default, so equality with the default is not
    // demanded.
    if (std::string(row.fieldInMessage).find('[') == std::string::npos) {
      EXPECT_EQ(after, before);
    }
  }
}

TEST_F(Fields, UnknownFieldsAreWarnedAboutAndBasesAreRead) {
  Special s;
  ReadContext ctx("special.json");
  // An unknown key gives a warning and does not make the read fail, so the result is still true.
  EXPECT_TRUE(ReadFieldsOf(Json::parse(R"({"count": 8, "extra": 2, "typo": 1})"), s, ctx));
  EXPECT_EQ(s.count, 8);  // a field of the base class
  EXPECT_EQ(s.extra, 2);
  EXPECT_TRUE(Logged(LogLevel::Warning, "special.json: field 'typo': no such field; ignored")) << CapturedText();
  Json out = WriteFieldsOf(s);
  EXPECT_EQ(out["count"], 8);
  EXPECT_EQ(out["extra"], 2);
}

// Exists to be registered under the name Probe, which already belongs to another class.
class Other : public Component {
  ENGINE_COMPONENT(Other)
};

TEST_F(Fields, RegistryRefusesASecondClassUnderATakenName) {
  // The fixture's SetUp has registered Probe already, so this is a second registration of the same
  // class under the same name.
  EXPECT_TRUE(TypeRegistry::RegisterComponent<Probe>());  // again: harmless
  EXPECT_FALSE(TypeRegistry::RegisterComponent<Other>("Probe"));
  EXPECT_TRUE(Logged(LogLevel::Error, "'Probe' is already taken"));
  ASSERT_NE(TypeRegistry::Find("Probe"), nullptr);
  // Proves that the refused call did not replace the first class. The new component is owned by a
  // temporary, so the cast has to be checked within this one expression.
  EXPECT_NE(dynamic_cast<Probe*>(TypeRegistry::CreateComponent("Probe").get()), nullptr);
  EXPECT_EQ(TypeRegistry::CreateComponent("AllKinds"), nullptr);  // a data asset, not a component
  EXPECT_EQ(TypeRegistry::CreateDataAsset("Nope"), nullptr);
}

TEST_F(Fields, DumpsAComponentThroughTheRegistry) {
  GameObject* go = GameObject::Create("dumped");
  auto* p = go->AddComponent<Probe>();
  p->speed = 2.5f;
  // No resolver can locate this GameObject, so the dump describes it by type and name instead of
  // writing a reference that could be loaded.
  p->other = go;
  Json dump = DumpObject(*p);
  EXPECT_EQ(dump["type"], "Probe");
  EXPECT_EQ(dump["fields"]["speed"], 2.5);
  // Not in a file and not an asset: written for people, read back as an error.
  EXPECT_EQ(dump["fields"]["other"]["unsaved"], "GameObject 'dumped'");
}

}  // namespace
}  // namespace data_tests
