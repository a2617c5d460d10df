// Reading and writing serialized fields as JSON (nlohmann-json), driven by the
// field lists of fields.h. Reading keeps the current value of every field the
// JSON leaves out; a value of the wrong type logs one error naming the file,
// the object and the field, and keeps the current value. docs/scenes.md
// describes the value formats.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/asset_resolver.h"
#include "engine/data/fields.h"

namespace engine {

using Json = nlohmann::json;

// Parses JSON text. On failure logs one error "<file>: malformed JSON: <problem>"
// and returns false.
bool ParseJson(std::string_view text, const std::string& file, Json* out);
bool ParseJson(std::span<const std::uint8_t> bytes, const std::string& file, Json* out);
// Compact or indented text; invalid UTF-8 in strings is replaced, never thrown.
std::string JsonText(const Json& json, int indent = -1);

// What a reader needs besides the JSON: the file name for messages, the
// bundle that bare asset names point into, and (in scene and prefab files)
// the references by id, collected for the loader to resolve.
class ReadContext {
 public:
  explicit ReadContext(std::string file, std::string bundle = {});

  const std::string& file() const { return file_; }
  const std::string& bundle() const { return bundle_; }

  // When set, {"id": ..} references are collected in `pending`; otherwise
  // they are errors (data assets have no ids).
  bool allowIds = false;
  struct PendingRef {
    void* slot;            // the Ref<T> to set
    const TypeInfo* type;  // its description (kind Ref)
    std::string id;
    std::string where;  // for the message when the id is dangling
  };
  std::vector<PendingRef> pending;
  // Fields in the JSON that the class doesn't list are logged as warnings.
  bool warnUnknownFields = true;

  // Logs "<file>: <where>: <message>" and counts errors.
  void Error(std::string_view where, std::string_view message);
  void Warning(std::string_view where, std::string_view message);
  int errors() const { return errors_; }

 private:
  std::string file_;
  std::string bundle_;
  int errors_ = 0;
};

// Reads the fields that `json` (an object) names into `owner`, an object of
// the class that declared `fields`. `where` names the object in messages
// ("object 'Player', component 'Mover'"). False when anything was wrong.
bool ReadFields(const Json& json, const FieldList& fields, void* owner, ReadContext& ctx, std::string_view where);
// Reads one value of the described type.
bool ReadValue(const Json& json, const TypeInfo& type, void* value, ReadContext& ctx, std::string_view where);

// Typed form: the fields of a record, component or data asset class.
template <class T>
bool ReadFieldsOf(const Json& json, T& object, ReadContext& ctx, std::string_view where = {}) {
  return ReadFields(json, FieldsOf<T>(), FieldsOwnerOf(&object), ctx, where);
}

// How references are written: objects of the file being written get an id
// from `idOf` (an empty id means "not in this file"); assets are written by
// location when a resolver or Resources knows them.
struct WriteContext {
  std::function<std::string(const Object*)> idOf;
};

Json WriteFields(const FieldList& fields, const void* owner, WriteContext& ctx);
Json WriteValue(const TypeInfo& type, const void* value, WriteContext& ctx);
template <class T>
Json WriteFieldsOf(const T& object, WriteContext& ctx) {
  return WriteFields(FieldsOf<T>(), FieldsOwnerOf(const_cast<T*>(&object)), ctx);
}
template <class T>
Json WriteFieldsOf(const T& object) {
  WriteContext ctx;
  return WriteFieldsOf(object, ctx);
}

// Objects through the type registry: {"type": <name>, "fields": {..}} for a
// component or data asset of a registered type; an unregistered type is
// written with its name and no fields.
Json DumpObject(const Object& object, WriteContext& ctx);
Json DumpObject(const Object& object);
// Reads `json` (an object of fields) into an object of a registered type.
bool ReadObjectFields(const Json& json, Object& object, ReadContext& ctx, std::string_view where);

// Asset locations in files: {"bundle": b, "name": n}, {"name": n} (in the
// context's bundle) or {"resource": path}. False with the problem in *problem.
bool ParseAssetLocation(const Json& json, const ReadContext& ctx, AssetLocation* out, std::string* problem);
Json WriteAssetLocation(const AssetLocation& location);

// A float as the shortest decimal that reads back as the same float (so
// that 0.1f is written 0.1).
double CleanFloat(float value);

}  // namespace engine
