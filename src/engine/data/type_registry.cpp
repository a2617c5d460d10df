/*
 * Keeps one process-wide map from type name to factory entry, through which type names become
 * objects. Add fills it, and Find, which the create calls go through, reads it. Types must be
 * registered before they are looked up, since a missing name yields null.
 */
#include "engine/data/type_registry.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

// Entries of a std::map stay in place, so pointers from Find survive later registrations and end
// only with ClearForTests.
std::map<std::string, RegisteredType, std::less<>>& Entries() {
  static std::map<std::string, RegisteredType, std::less<>> entries;
  return entries;
}

const char* CategoryName(TypeCategory c) { return c == TypeCategory::Component ? "component" : "data asset"; }

}  // namespace

std::unique_ptr<Component> RegisteredType::CreateComponent() const {
  if (category != TypeCategory::Component) return nullptr;
  // The downcast relies on the category, which the Register templates tie to T's base class;
  // release hands ownership to the new pointer.
  return std::unique_ptr<Component>(static_cast<Component*>(create().release()));
}

std::unique_ptr<DataAsset> RegisteredType::CreateDataAsset() const {
  if (category != TypeCategory::DataAsset) return nullptr;
  return std::unique_ptr<DataAsset>(static_cast<DataAsset*>(create().release()));
}

bool TypeRegistry::Add(RegisteredType entry) {
  auto& entries = Entries();
  auto it = entries.find(entry.name);
  if (it != entries.end()) {
    // The first entry stays, and the repeated one is dropped.
    if (it->second.type == entry.type) return true;
    Debug::LogError("TypeRegistry: the " + std::string(CategoryName(entry.category)) + " type name '" + entry.name +
                    "' is already taken by another class; the second class is not registered");
    return false;
  }
  std::string name = entry.name;
  entries.emplace(std::move(name), std::move(entry));
  return true;
}

const RegisteredType* TypeRegistry::Find(std::string_view name) {
  auto& entries = Entries();
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : &it->second;
}

const RegisteredType* TypeRegistry::FindFor(const Object& object) {
  const RegisteredType* entry = Find(object.TypeName());
  // The exact type is compared because a subclass may inherit its parent's TypeName and would
  // otherwise get the parent's entry.
  if (entry && entry->type == std::type_index(typeid(object))) return entry;
  // Registered under another name: look the class up.
  for (const auto& [name, e] : Entries())
    if (e.type == std::type_index(typeid(object))) return &e;
  return nullptr;
}

std::vector<std::string> TypeRegistry::Names(TypeCategory category) {
  std::vector<std::string> out;
  for (const auto& [name, e] : Entries())
    if (e.category == category) out.push_back(name);
  return out;
}

std::unique_ptr<Component> TypeRegistry::CreateComponent(std::string_view name) {
  const RegisteredType* e = Find(name);
  return e ? e->CreateComponent() : nullptr;
}

std::unique_ptr<DataAsset> TypeRegistry::CreateDataAsset(std::string_view name) {
  const RegisteredType* e = Find(name);
  return e ? e->CreateDataAsset() : nullptr;
}

void TypeRegistry::ClearForTests() { Entries().clear(); }

}  // namespace engine
