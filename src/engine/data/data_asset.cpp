/*
 * Builds data assets from JSON, writes them back and makes runtime copies. Load creates the object
 * through its type's registry entry and then fills in the name and fields. Unusable JSON or an
 * unknown type gives null, while a bad name or a stray key is only reported and the asset is still
 * returned. ToJson writes the same keys that Load reads.
 */
#include "engine/data/data_asset.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/json_io.h"
#include "engine/data/type_registry.h"

namespace engine {

namespace {

// "levels/level_01.json" -> "level_01"
std::string StemOf(const std::string& file) {
  std::size_t slash = file.find_last_of("/\\");
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  std::size_t dot = base.find_last_of('.');
  // Only the last extension goes, so "a.b.json" gives "a.b"; a dot in first place is kept, so
  // ".hidden" stays whole.
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

}  // namespace

std::unique_ptr<DataAsset> DataAsset::Load(std::span<const std::uint8_t> bytes, const std::string& file,
                                           const std::string& bundle) {
  Json json;
  if (!ParseJson(bytes, file, &json)) return nullptr;
  if (!json.is_object()) {
    Debug::LogError(file + ": a data asset must be a JSON object {\"type\": .., \"fields\": {..}}");
    return nullptr;
  }
  auto type = json.find("type");
  if (type == json.end() || !type->is_string()) {
    Debug::LogError(file + ": the data asset names no \"type\"");
    return nullptr;
  }
  const std::string& typeName = type->get_ref<const std::string&>();
  const RegisteredType* entry = TypeRegistry::Find(typeName);
  // A name registered under another category is refused too, before its entry is asked to create a
  // data asset.
  if (!entry || entry->category != TypeCategory::DataAsset) {
    Debug::LogError(file + ": unknown data asset type '" + typeName + "'");
    return nullptr;
  }
  std::unique_ptr<DataAsset> asset = entry->CreateDataAsset();
  ReadContext ctx(file, bundle);
  std::string name = StemOf(file);
  if (auto n = json.find("name"); n != json.end()) {
    if (n->is_string())
      name = n->get<std::string>();
    else
      ctx.Error("", "\"name\" must be a string; the file name is used");
  }
  // The name is settled before the fields are read, so that messages about them can carry both
  // type and name.
  asset->set_name(name);
  std::string where = typeName + " '" + name + "'";
  if (auto fields = json.find("fields"); fields != json.end())
    ReadFields(*fields, *entry->fields, entry->fieldsOwner(asset.get()), ctx, where);
  // Catches fields written beside "type" instead of inside "fields": {"type": "T", "speed": 3}
  // draws a warning for "speed", and its value is not read.
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "type" && it.key() != "name" && it.key() != "fields")
      ctx.Warning(where, "unknown key '" + it.key() + "' ignored (fields go in \"fields\")");
  return asset;
}

std::string DataAsset::ToJson() const {
  Json out = DumpObject(*this);
  Json record = Json::object();
  // Only the type and the fields are taken from the dump, so that no other key of it ends up in
  // the file, where Load would warn about it.
  record["type"] = out["type"];
  record["name"] = name();
  if (out.contains("fields")) record["fields"] = std::move(out["fields"]);
  return JsonText(record, 2);
}

void DataAsset::LogWrongType(const std::string& file, const char* found, const char* wanted) {
  Debug::LogError(file + ": the data asset is a " + found + ", not a " + wanted);
}

DataAsset* InstantiateDataAsset(const DataAsset* original) {
  if (!original || original->destroyed()) {
    Debug::LogError("Instantiate: the data asset to copy is missing");
    return nullptr;
  }
  std::unique_ptr<DataAsset> copy = original->Clone();
  if (!copy) return nullptr;
  // The suffix adds up: a copy of "Sword" is "Sword(Clone)", and a copy of that is
  // "Sword(Clone)(Clone)".
  copy->set_name(original->name() + "(Clone)");
  return static_cast<DataAsset*>(World::Get().AdoptAsset(std::move(copy)));
}

}  // namespace engine
