/*
 * Turns JSON into values inside C++ objects and back, guided at run time by field descriptions
 * instead of code written per class. On the way in, a Reader walks the JSON and the matching
 * TypeInfo side by side, reports problems through the shared ReadContext and carries on with the
 * remaining fields. On the way out, a Writer walks the same field lists and builds JSON in the
 * forms the Reader knows. References by id are only queued in the context during reading, so the
 * caller has to resolve them afterwards, while the objects read into are still at the same
 * addresses.
 */
#include "engine/data/json_io.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/data/type_registry.h"

namespace engine {

// --- text ---

bool ParseJson(std::string_view text, const std::string& file, Json* out) {
  // Json::parse throws on malformed text; the exception ends here, so callers only have to test
  // the result. On failure the output becomes a null value, which leaves nothing of its earlier
  // contents to be mistaken for the file's.
  try {
    *out = Json::parse(text.begin(), text.end());
    return true;
  } catch (const std::exception& e) {
    std::string problem = e.what();
    // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
    if (!problem.empty() && problem.front() == '[') {
      std::size_t close = problem.find("] ");
      if (close != std::string::npos) problem.erase(0, close + 2);
    }
    Debug::LogError(file + ": malformed JSON: " + problem);
    *out = Json();
    return false;
  }
}

bool ParseJson(std::span<const std::uint8_t> bytes, const std::string& file, Json* out) {
  // The bytes are viewed in place as characters, not copied. The view carries its length, so the
  // data needs no terminating zero.
  return ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file, out);
}

std::string JsonText(const Json& json, int indent) {
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

double CleanFloat(float value) {
  // Infinities and NaN have no decimal form to shorten, so they pass through; the writing
  // overloads of Number turn them into strings later.
  if (!std::isfinite(value)) return value;
  char buffer[32];
  // Widening 0.1f directly gives 0.10000000149011612. Printing the float in its shortest form
  // gives "0.1", and reading that text as a double gives the double nearest 0.1, which is then
  // dumped as 0.1. Narrowing it again yields the same float.
  auto res = std::to_chars(buffer, buffer + sizeof(buffer), value);
  double out = value;
  std::from_chars(buffer, res.ptr, out);
  return out;
}

// --- context ---

ReadContext::ReadContext(std::string file, std::string bundle) : file_(std::move(file)), bundle_(std::move(bundle)) {}

namespace {

// "file: where: message", or "file: message" without a place.
std::string ReportLine(const std::string& file, std::string_view where, std::string_view message) {
  std::string line = file;
  line += ": ";
  if (!where.empty()) {
    line += where;
    line += ": ";
  }
  line += message;
  return line;
}

}  // namespace

void ReadContext::Error(std::string_view where, std::string_view message) {
  // Only errors are counted; Warning leaves the count alone, so an unknown field does not make a
  // file count as faulty.
  ++errors_;
  Debug::LogError(ReportLine(file_, where, message));
}

void ReadContext::Warning(std::string_view where, std::string_view message) {
  Debug::LogWarning(ReportLine(file_, where, message));
}

// --- asset locations ---

bool ParseAssetLocation(const Json& json, const ReadContext& ctx, AssetLocation* out, std::string* problem) {
  if (!json.is_object()) {
    *problem = "expected {\"bundle\": .., \"name\": ..} or {\"resource\": ..}";
    return false;
  }
  // The result is built in a local and moved out only on success, so a failed parse leaves the
  // caller's location as it was.
  AssetLocation loc;
  // A "resource" key decides the form by itself: once it is present, "bundle" and "name" are not
  // looked at, and a bad resource path is an error even if a usable name stands beside it.
  if (auto it = json.find("resource"); it != json.end()) {
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
      *problem = "\"resource\" must be a non-empty path";
      return false;
    }
    loc.resource = it->get<std::string>();
    *out = std::move(loc);
    return true;
  }
  auto name = json.find("name");
  if (name == json.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    *problem = "expected {\"bundle\": .., \"name\": ..} or {\"resource\": ..}";
    return false;
  }
  loc.name = name->get<std::string>();
  // The context's bundle stands in only when the key is absent. An explicit "bundle": "" stays
  // empty and is refused below, even if the file itself belongs to a bundle.
  if (auto b = json.find("bundle"); b != json.end()) {
    if (!b->is_string()) {
      *problem = "\"bundle\" must be a string";
      return false;
    }
    loc.bundle = b->get<std::string>();
  } else {
    loc.bundle = ctx.bundle();
  }
  if (loc.bundle.empty()) {
    *problem = "asset '" + loc.name + "' names no bundle, and the file is not in a bundle";
    return false;
  }
  *out = std::move(loc);
  return true;
}

Json WriteAssetLocation(const AssetLocation& location) {
  if (location.isResource()) return Json{{"resource", location.resource}};
  return Json{{"bundle", location.bundle}, {"name", location.name}};
}

// --- reading ---

namespace {

// Limits how many records may be open at once, counting the outermost object. A record type can
// contain a list of its own type, so the depth is set by the input, and without a limit the
// recursion could exhaust the stack.
constexpr int kMaxDepth = 64;

const char* Describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true/false";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

bool Number(const Json& j, double* out) {
  if (j.is_number()) {
    *out = j.get<double>();
    return true;
  }
  // JSON has no literals for these three values, so they travel as strings, spelled exactly as the
  // Writer's Number produces them. Other strings, including "1.5", are not taken as numbers.
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "Infinity") {
      *out = std::numeric_limits<double>::infinity();
      return true;
    }
    if (s == "-Infinity") {
      *out = -std::numeric_limits<double>::infinity();
      return true;
    }
    if (s == "NaN") {
      *out = std::numeric_limits<double>::quiet_NaN();
      return true;
    }
  }
  return false;
}

bool Float(const Json& j, float* out) {
  double d;
  if (!Number(j, &d)) return false;
  // Converting a finite double beyond the float range is undefined behaviour, so 1e39 is refused
  // here, the largest float being about 3.4e38. Infinity and NaN convert properly and are let
  // through.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
  *out = static_cast<float>(d);
  return true;
}

// Numbers from a list [a, b, ..] of exactly n, or from an object by key names.
bool Floats(const Json& j, float* out, int n, const char* const* keys) {
  // A failure part way leaves the earlier entries of out already overwritten, so callers pass a
  // local array and copy it to the real value only after success. A null keys pointer means that
  // only the list form is accepted.
  if (j.is_array()) {
    if (static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i)
      if (!Float(j[static_cast<std::size_t>(i)], &out[i])) return false;
    return true;
  }
  if (j.is_object() && keys) {
    for (int i = 0; i < n; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end() || !Float(*it, &out[i])) return false;
    }
    return true;
  }
  return false;
}

// The order matters: Floats pairs entry i with out[i], and Vec uses just the first N names, so a
// Vector2 object needs only "x" and "y".
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseColor(const Json& j, Color* out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // The lengths are "#RRGGBB" and "#RRGGBBAA", counting the hash sign. The short form leaves the
    // fourth channel at its preset 1, which is opaque.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float channels[4] = {0, 0, 0, 1};
    // i steps over pairs of digits, with the + 1 skipping the hash sign. For "#FF8000", i = 0, 2,
    // 4 gives 255, 128 and 0, so the channels are 1, about 0.502 and 0. At i = 6 the test 7 < 7
    // ends the loop.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return false;
      channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    *out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
  }
  // Alpha starts at 1 so that a list of three numbers, or an object without "a", comes out opaque.
  // Any other shape has to supply all four channels. Values are not clamped, so channels above 1
  // are kept.
  float c[4] = {0, 0, 0, 1};
  if (j.is_array() && j.size() == 3) {
    if (!Floats(j, c, 3, nullptr)) return false;
  } else if (j.is_object() && !j.contains("a")) {
    if (!Floats(j, c, 3, kRGBA)) return false;
  } else if (!Floats(j, c, 4, kRGBA)) {
    return false;
  }
  *out = Color(c[0], c[1], c[2], c[3]);
  return true;
}

bool ParseWrapMode(const Json& j, WrapMode* out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "Clamp" || s == "Once" || s == "ClampForever") *out = WrapMode::Clamp;
    else if (s == "Loop") *out = WrapMode::Loop;
    else if (s == "PingPong") *out = WrapMode::PingPong;
    else return false;
    return true;
  }
  if (j.is_number_integer()) {
    // An unsigned number too large for long long turns negative in this conversion, so the range
    // test below refuses it along with real negatives.
    long long v = j.get<long long>();
    if (v < 0 || v > 2) return false;
    *out = static_cast<WrapMode>(v);
    return true;
  }
  return false;
}

const char* WrapModeName(WrapMode m) {
  switch (m) {
    case WrapMode::Loop:
      return "Loop";
    case WrapMode::PingPong:
      return "PingPong";
    default:
      return "Clamp";
  }
}

bool ParseKey(const Json& j, Keyframe* out) {
  Keyframe k;
  if (j.is_array()) {
    // A key is either [time, value] or [time, value, inTangent, outTangent]. Three items are
    // refused because a single tangent would be ambiguous. Tangents left out keep the defaults of
    // Keyframe.
    if (j.size() != 2 && j.size() != 4) return false;
    if (!Float(j[0], &k.time) || !Float(j[1], &k.value)) return false;
    if (j.size() == 4 && (!Float(j[2], &k.inTangent) || !Float(j[3], &k.outTangent))) return false;
  } else if (j.is_object()) {
    auto t = j.find("time");
    auto v = j.find("value");
    if (t == j.end() || v == j.end() || !Float(*t, &k.time) || !Float(*v, &k.value)) return false;
    if (auto it = j.find("inTangent"); it != j.end() && !Float(*it, &k.inTangent)) return false;
    if (auto it = j.find("outTangent"); it != j.end() && !Float(*it, &k.outTangent)) return false;
  } else {
    return false;
  }
  *out = k;
  return true;
}

bool ParseCurve(const Json& j, AnimationCurve* out) {
  // Both accepted forms, a bare list of keys and an object holding "keys", end up as one pointer
  // to the list, so the loop below serves both. A bare list leaves the wrap modes at the curve's
  // defaults. One bad key rejects the whole curve, and the output stays untouched.
  const Json* keys = nullptr;
  AnimationCurve curve;
  if (j.is_array()) {
    keys = &j;
  } else if (j.is_object()) {
    auto it = j.find("keys");
    if (it == j.end() || !it->is_array()) return false;
    keys = &*it;
    if (auto w = j.find("preWrapMode"); w != j.end() && !ParseWrapMode(*w, &curve.preWrapMode)) return false;
    if (auto w = j.find("postWrapMode"); w != j.end() && !ParseWrapMode(*w, &curve.postWrapMode)) return false;
  } else {
    return false;
  }
  std::vector<Keyframe> list;
  list.reserve(keys->size());
  for (const Json& k : *keys) {
    Keyframe key;
    if (!ParseKey(k, &key)) return false;
    list.push_back(key);
  }
  curve.set_keys(std::move(list));
  *out = std::move(curve);
  return true;
}

// The list `listName` of {`valueName`: .., "time": ..} objects, when the
// gradient has one; `keys` is kept as it was when it has not.
template <class Key, class ParseValue>
bool ParseGradientKeys(const Json& j, const char* listName, const char* valueName, ParseValue parseValue,
                       std::vector<Key>* keys) {
  auto it = j.find(listName);
  if (it == j.end()) return true;
  if (!it->is_array()) return false;
  // Cleared only once the list is known to exist: an absent list keeps the default keys passed in,
  // while an empty list really gives no keys.
  keys->clear();
  for (const Json& k : *it) {
    if (!k.is_object()) return false;
    Key key;
    auto v = k.find(valueName);
    auto t = k.find("time");
    if (v == k.end() || t == k.end() || !parseValue(*v, &key) || !Float(*t, &key.time)) return false;
    keys->push_back(key);
  }
  return true;
}

bool ParseGradient(const Json& j, Gradient* out) {
  if (!j.is_object()) return false;
  Gradient g;
  // The keys of a default gradient are the starting point, so a file may give only colours or only
  // alphas and still get a complete gradient.
  std::vector<GradientColorKey> colors = g.colorKeys();
  std::vector<GradientAlphaKey> alphas = g.alphaKeys();
  auto color = [](const Json& c, GradientColorKey* key) { return ParseColor(c, &key->color); };
  auto alpha = [](const Json& a, GradientAlphaKey* key) { return Float(a, &key->alpha); };
  if (!ParseGradientKeys(j, "colorKeys", "color", color, &colors) ||
      !ParseGradientKeys(j, "alphaKeys", "alpha", alpha, &alphas))
    return false;
  if (auto it = j.find("mode"); it != j.end()) {
    if (*it == "Blend" || *it == 0)
      g.mode = GradientMode::Blend;
    else if (*it == "Fixed" || *it == 1)
      g.mode = GradientMode::Fixed;
    else
      return false;
  }
  g.SetKeys(std::move(colors), std::move(alphas));
  *out = std::move(g);
  return true;
}

// Holds the state of one read: the place named by the caller, the path down to the current field
// and the record depth. Failures are logged where they happen and come back as false, so callers
// up the chain only combine results and do not log again. where_ is a view, so the caller's text
// must outlive the Reader.
class Reader {
 public:
  Reader(ReadContext& ctx, std::string_view where) : ctx_(ctx), where_(where) {}

  bool Fields(const Json& j, const FieldList& list, void* owner) {
    if (!j.is_object()) {
      Fail(std::string("expected an object of fields, found ") + Describe(j));
      return false;
    }
    // The counter is lowered again on this early exit as well as at the end; otherwise one refused
    // record would use up depth for the siblings read after it.
    if (++depth_ > kMaxDepth) {
      --depth_;
      Fail("records nested too deeply");
      return false;
    }
    bool ok = true;
    // nlohmann::json keeps object keys sorted, so fields are read in alphabetical order and not in
    // the order of the file.
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Find receives the address of this pointer so that it can change which object the field
      // belongs to; Get must therefore be given at, not owner. It starts again from owner for each
      // key.
      void* at = owner;
      const FieldInfo* field = list.Find(it.key(), &at);
      // The path is cut back to this length after each field, so that siblings do not pile up in
      // it. Nested calls extend it further, giving messages such as field 'items[2].count'.
      std::size_t mark = path_.size();
      if (!path_.empty()) path_ += '.';
      path_ += it.key();
      if (!field) {
        if (ctx_.warnUnknownFields) ctx_.Warning(Where(), "no such field; ignored");
      } else {
        // Value stands before ok on purpose: with the operands swapped, the first failure would
        // short-circuit the rest and the remaining fields would be neither read nor reported.
        ok = Value(it.value(), *field->type, field->Get(at)) && ok;
      }
      path_.resize(mark);
    }
    --depth_;
    return ok;
  }

  bool Value(const Json& j, const TypeInfo& t, void* v) {
    switch (t.kind) {
      case FieldKind::Bool:
        if (!j.is_boolean()) return Wrong("true or false", j);
        *static_cast<bool*>(v) = j.get<bool>();
        return true;
      case FieldKind::Int:
        return Int(j, t, v);
      case FieldKind::Float: {
        double d;
        if (!Number(j, &d)) return Wrong("a number", j);
        // Doubles skip this limit. For floats it repeats the test in Float but with a message of
        // its own, so that an out-of-range number is not reported as a wrong type.
        if (!t.isDouble && std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
          return Fail("the number is out of range for a float");
        t.setFloat(v, d);
        return true;
      }
      case FieldKind::String:
        if (!j.is_string()) return Wrong("a string", j);
        *static_cast<std::string*>(v) = j.get<std::string>();
        return true;
      case FieldKind::Enum:
        return Enum(j, t, v);
      case FieldKind::Vector2:
        return Vec<Vector2, 2>(j, v, "[x, y]");
      case FieldKind::Vector3:
        return Vec<Vector3, 3>(j, v, "[x, y, z]");
      case FieldKind::Vector4:
        return Vec<Vector4, 4>(j, v, "[x, y, z, w]");
      case FieldKind::Quaternion: {
        float e[4];
        // A list is taken as three Euler angles, which is what the Writer produces; a list of four
        // falls through to the error. Raw components are accepted only as an object with named
        // keys.
        if (j.is_array() && j.size() == 3 && Floats(j, e, 3, nullptr)) {
          *static_cast<Quaternion*>(v) = Quat::Euler(e[0], e[1], e[2]);
          return true;
        }
        // The keys are read in x, y, z, w order but handed over with w first, hence e[3] in front.
        // Hand-written components need not have unit length, so the result is normalized.
        if (j.is_object() && Floats(j, e, 4, kXYZW)) {
          *static_cast<Quaternion*>(v) = Quat::Normalize(Quaternion(e[3], e[0], e[1], e[2]));
          return true;
        }
        return Wrong("Euler degrees [x, y, z]", j);
      }
      case FieldKind::Color:
        if (!ParseColor(j, static_cast<Color*>(v))) return Wrong("a colour [r, g, b, a] or \"#RRGGBBAA\"", j);
        return true;
      case FieldKind::Rect:
        return ReadRect(j, v);
      case FieldKind::Curve:
        if (!ParseCurve(j, static_cast<AnimationCurve*>(v)))
          return Wrong("a curve {\"keys\": [[time, value, inTangent, outTangent], ..]}", j);
        return true;
      case FieldKind::Gradient:
        if (!ParseGradient(j, static_cast<Gradient*>(v)))
          return Wrong("a gradient {\"colorKeys\": [..], \"alphaKeys\": [..]}", j);
        return true;
      case FieldKind::List:
        return List(j, t, v);
      case FieldKind::Record: {
        // Fields would refuse a non-object too; testing here gives the message that also says the
        // value is kept.
        if (!j.is_object()) return Wrong("an object", j);
        return Fields(j, t.fields(), t.toFieldsOwner(v));
      }
      case FieldKind::Ref:
        return ReadRef(j, t, v);
    }
    return false;
  }

 private:
  std::string Where() const {
    std::string w(where_);
    if (!path_.empty()) {
      if (!w.empty()) w += ", ";
      w += "field '";
      w += path_;
      w += "'";
    }
    return w;
  }
  bool Fail(const std::string& message) {
    ctx_.Error(Where(), message);
    return false;
  }
  bool Wrong(const char* expected, const Json& found) {
    return Fail(std::string("expected ") + expected + ", found " + Describe(found) + "; the value is kept");
  }

  bool Int(const Json& j, const TypeInfo& t, void* v) {
    long long value = 0;
    // Unsigned numbers come first because is_number_integer is true for them as well, and a direct
    // conversion to long long would wrap those above its maximum instead of reporting them.
    if (j.is_number_unsigned()) {
      auto u = j.get<unsigned long long>();
      if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return Fail("the number is out of range for " + std::string(t.name));
      value = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
      value = j.get<long long>();
    } else if (j.is_number_float()) {
      double d = j.get<double>();
      // Whole numbers written as floats are accepted: 3.0 gives 3, while 3.5 is refused. The
      // 9.0e18 limit lies just under the long long maximum of about 9.22e18, so the cast that
      // follows is always defined.
      if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18)
        return Fail("expected a whole number, found " + j.dump() + "; the value is kept");
      value = static_cast<long long>(d);
    } else {
      return Wrong("a whole number", j);
    }
    // The last gate for all three number forms, applying the narrower range of the actual field
    // type before anything is stored.
    if (value < t.minInt || value > t.maxInt) return Fail("the number is out of range for " + std::string(t.name));
    t.setInt(v, value);
    return true;
  }

  bool Enum(const Json& j, const TypeInfo& t, void* v) {
    std::span<const EnumEntry> names;
    if (t.enumNames) names = t.enumNames();
    if (j.is_string()) {
      long long value;
      if (!EnumValue(names, j.get_ref<const std::string&>(), &value)) {
        std::string known;
        for (const EnumEntry& e : names) known += (known.empty() ? "" : ", ") + std::string(e.name);
        return Fail("unknown value '" + j.get<std::string>() + "' for " + t.name +
                    (known.empty() ? " (it has no names; use a number)" : " (known: " + known + ")") +
                    "; the value is kept");
      }
      t.setInt(v, value);
      return true;
    }
    // Numbers are accepted without checking that they have a name, since the Writer falls back to
    // a number for an enum value it can't name.
    if (j.is_number()) return Int(j, t, v);
    return Wrong("a name or a number", j);
  }

  template <class V, int N>
  bool Vec(const Json& j, void* v, const char* form) {
    float f[N];
    if (!Floats(j, f, N, kXYZW)) return Wrong(form, j);
    V out;
    for (int i = 0; i < N; ++i) out[i] = f[i];
    *static_cast<V*>(v) = out;
    return true;
  }

  bool ReadRect(const Json& j, void* v) {
    // Starts from the current rect, so the object form may name just some of the sides and keep
    // the others; the list form must give all four. Working on a copy means that an error in the
    // third side does not leave the first two changed.
    Rect r = *static_cast<Rect*>(v);
    float f[4];
    if (j.is_array()) {
      if (!Floats(j, f, 4, nullptr)) return Wrong("a rect [x, y, width, height]", j);
      r = Rect(f[0], f[1], f[2], f[3]);
    } else if (j.is_object()) {
      const char* keys[] = {"x", "y", "width", "height"};
      float* slots[] = {&r.x, &r.y, &r.width, &r.height};
      for (int i = 0; i < 4; ++i)
        if (auto it = j.find(keys[i]); it != j.end())
          if (!Float(*it, slots[i])) return Wrong("a rect {\"x\", \"y\", \"width\", \"height\"}", j);
    } else {
      return Wrong("a rect {\"x\", \"y\", \"width\", \"height\"}", j);
    }
    *static_cast<Rect*>(v) = r;
    return true;
  }

  bool List(const Json& j, const TypeInfo& t, void* v) {
    if (!j.is_array()) return Wrong("a list", j);
    const TypeInfo& element = *t.element();
    // Elements start from their own defaults, not from the list's old entries.
    t.resize(v, 0);
    // The list gets its full length before an element is read, so growth can't move elements whose
    // addresses ReadRef has already put in the pending list. An element that fails stays in its
    // place with its default, which keeps the indexes equal to those in the JSON.
    t.resize(v, j.size());
    bool ok = true;
    std::size_t mark = path_.size();
    for (std::size_t i = 0; i < j.size(); ++i) {
      path_ += '[';
      path_ += std::to_string(i);
      path_ += ']';
      ok = Value(j[i], element, t.at(v, i)) && ok;
      path_.resize(mark);
    }
    return ok;
  }

  bool ReadRef(const Json& j, const TypeInfo& t, void* v) {
    if (j.is_null()) {
      t.setRef(v, nullptr);
      return true;
    }
    if (j.is_object()) {
      // An "id" key takes precedence over a location in the same object.
      if (auto id = j.find("id"); id != j.end()) {
        if (!ctx_.allowIds) return Fail("references by id only work inside scene and prefab files");
        std::string key;
        if (id->is_string())
          key = id->get<std::string>();
        else if (id->is_number_integer())
          key = std::to_string(id->get<long long>());
        else
          return Wrong("an id (a number or a string)", *id);
        // True here means only that the id was well formed. The slot is not written yet, and its
        // raw address is stored, so the owner must not move or be destroyed before the pending
        // list is resolved. The place is saved as text because the path will have changed by then.
        ctx_.pending.push_back({v, &t, std::move(key), Where()});
        return true;
      }
    }
    AssetLocation loc;
    std::string problem;
    if (!ParseAssetLocation(j, ctx_, &loc, &problem)) {
      if (!j.is_object()) return Wrong("a reference {\"id\": ..}, {\"bundle\": .., \"name\": ..} or null", j);
      return Fail(problem + "; the value is kept");
    }
    AssetQuery query{t.name, t.accepts, t.refType};
    Object* found = AssetResolvers::Resolve(loc, query);
    if (!found) {
      // Unlike a malformed value, which keeps the old one, a well-formed location that finds
      // nothing clears the reference, so the object does not go on pointing at something the file
      // no longer names.
      t.setRef(v, nullptr);
      return Fail("missing " + loc.Describe() + " (a " + t.name + "); the reference is left empty");
    }
    t.setRef(v, found);
    return true;
  }

  ReadContext& ctx_;
  std::string_view where_;
  std::string path_;
  int depth_ = 0;
};

// --- writing ---

Json Number(double d) {
  // The counterpart of the reading Number: a bare NaN or infinity would be dumped as null and
  // could not be read back as a number.
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return d;
}
Json Number(float f) { return Number(CleanFloat(f)); }

Json ColorJson(const Color& c) { return Json::array({Number(c.r), Number(c.g), Number(c.b), Number(c.a)}); }

// Mirrors the Reader kind by kind, so a change to the form of a value here needs a matching change
// there. It logs nothing and has no failure result.
class Writer {
 public:
  explicit Writer(WriteContext& ctx) : ctx_(ctx) {}

  Json Fields(const FieldList& list, const void* owner) {
    Json out = Json::object();
    // ForEach wants a mutable owner, hence the cast; the callback only reads through it.
    list.ForEach(const_cast<void*>(owner),
                 [&](const FieldInfo& f, void* at) { out[f.name] = Value(*f.type, f.Get(at)); });
    return out;
  }

  Json Value(const TypeInfo& t, const void* v) {
    switch (t.kind) {
      case FieldKind::Bool:
        return *static_cast<const bool*>(v);
      case FieldKind::Int:
        return t.getInt(v);
      case FieldKind::Float:
        // Float fields are narrowed first so that the overload using CleanFloat is chosen and 0.1f
        // is written as 0.1; real doubles are written with their own precision.
        return t.isDouble ? Number(t.getFloat(v)) : Number(static_cast<float>(t.getFloat(v)));
      case FieldKind::String:
        return *static_cast<const std::string*>(v);
      case FieldKind::Enum: {
        long long value = t.getInt(v);
        // A value without a name is written as a number, which the Reader's Enum accepts.
        if (t.enumNames)
          if (const char* name = EnumName(t.enumNames(), value)) return name;
        return value;
      }
      case FieldKind::Vector2: {
        const auto& x = *static_cast<const Vector2*>(v);
        return Json::array({Number(x.x), Number(x.y)});
      }
      case FieldKind::Vector3: {
        const auto& x = *static_cast<const Vector3*>(v);
        return Json::array({Number(x.x), Number(x.y), Number(x.z)});
      }
      case FieldKind::Vector4: {
        const auto& x = *static_cast<const Vector4*>(v);
        return Json::array({Number(x.x), Number(x.y), Number(x.z), Number(x.w)});
      }
      case FieldKind::Quaternion: {
        Vector3 e = Quat::EulerAngles(*static_cast<const Quaternion*>(v));
        return Json::array({Number(e.x), Number(e.y), Number(e.z)});
      }
      case FieldKind::Color:
        return ColorJson(*static_cast<const Color*>(v));
      case FieldKind::Rect: {
        const auto& r = *static_cast<const Rect*>(v);
        return Json{{"x", Number(r.x)}, {"y", Number(r.y)}, {"width", Number(r.width)}, {"height", Number(r.height)}};
      }
      case FieldKind::Curve: {
        const auto& c = *static_cast<const AnimationCurve*>(v);
        Json keys = Json::array();
        for (const Keyframe& k : c.keys())
          keys.push_back(Json::array({Number(k.time), Number(k.value), Number(k.inTangent), Number(k.outTangent)}));
        return Json{{"keys", std::move(keys)},
                    {"preWrapMode", WrapModeName(c.preWrapMode)},
                    {"postWrapMode", WrapModeName(c.postWrapMode)}};
      }
      case FieldKind::Gradient: {
        const auto& g = *static_cast<const Gradient*>(v);
        Json colors = Json::array();
        for (const auto& k : g.colorKeys()) colors.push_back(Json{{"color", ColorJson(k.color)}, {"time", Number(k.time)}});
        Json alphas = Json::array();
        for (const auto& k : g.alphaKeys()) alphas.push_back(Json{{"alpha", Number(k.alpha)}, {"time", Number(k.time)}});
        return Json{{"mode", g.mode == GradientMode::Fixed ? "Fixed" : "Blend"},
                    {"colorKeys", std::move(colors)},
                    {"alphaKeys", std::move(alphas)}};
      }
      case FieldKind::List: {
        Json out = Json::array();
        const TypeInfo& element = *t.element();
        std::size_t n = t.size(v);
        for (std::size_t i = 0; i < n; ++i) out.push_back(Value(element, t.at(const_cast<void*>(v), i)));
        return out;
      }
      case FieldKind::Record:
        return Fields(t.fields(), t.toFieldsOwner(const_cast<void*>(v)));
      case FieldKind::Ref:
        return RefJson(t.getRef(v));
    }
    return nullptr;
  }

 private:
  Json RefJson(const Object* o) {
    if (!o) return nullptr;
    // The id is asked for before the asset location, so an object of the file being written is
    // referred to within that file. An unset idOf or an empty id moves on to the location.
    if (ctx_.idOf) {
      std::string id = ctx_.idOf(o);
      if (!id.empty()) {
        long long n = 0;
        auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
        // Both tests are needed: "42" is consumed to its end and written as the number 42, while
        // "12a" stops at the a and stays a string. Digits too long for long long set an error code
        // and stay a string too.
        if (ec == std::errc() && end == id.data() + id.size()) return Json{{"id", n}};
        return Json{{"id", id}};
      }
    }
    AssetLocation loc;
    if (AssetResolvers::Locate(o, &loc)) return WriteAssetLocation(loc);
    // Not in this file and not a known asset: written for reading by people.
    return Json{{"unsaved", std::string(o->TypeName()) + " '" + o->name() + "'"}};
  }

  WriteContext& ctx_;
};

}  // namespace

bool ReadFields(const Json& json, const FieldList& fields, void* owner, ReadContext& ctx, std::string_view where) {
  Reader reader(ctx, where);
  return reader.Fields(json, fields, owner);
}

bool ReadValue(const Json& json, const TypeInfo& type, void* value, ReadContext& ctx, std::string_view where) {
  Reader reader(ctx, where);
  return reader.Value(json, type, value);
}

Json WriteFields(const FieldList& fields, const void* owner, WriteContext& ctx) {
  Writer writer(ctx);
  return writer.Fields(fields, owner);
}

Json WriteValue(const TypeInfo& type, const void* value, WriteContext& ctx) {
  Writer writer(ctx);
  return writer.Value(type, value);
}

Json DumpObject(const Object& object, WriteContext& ctx) {
  Json out = Json::object();
  const RegisteredType* entry = TypeRegistry::FindFor(object);
  out["type"] = entry ? entry->name : std::string(object.TypeName());
  // The "fields" key is left out altogether when there is nothing to list, so readers of this
  // output can't count on it being present.
  if (entry && !entry->fields->empty())
    out["fields"] = WriteFields(*entry->fields, entry->fieldsOwner(const_cast<Object*>(&object)), ctx);
  return out;
}

Json DumpObject(const Object& object) {
  // With no idOf set, references come out as asset locations or as the "unsaved" text, never as
  // ids.
  WriteContext ctx;
  return DumpObject(object, ctx);
}

bool ReadObjectFields(const Json& json, Object& object, ReadContext& ctx, std::string_view where) {
  const RegisteredType* entry = TypeRegistry::FindFor(object);
  // Without a registered entry there is no field list to match the JSON against, so this counts as
  // one error for the whole object and leaves it unchanged.
  if (!entry) {
    ctx.Error(where, std::string("the type ") + object.TypeName() + " is not registered; its fields can't be read");
    return false;
  }
  return ReadFields(json, *entry->fields, entry->fieldsOwner(&object), ctx, where);
}

}  // namespace engine
