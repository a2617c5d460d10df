/*
 * Looks up serialized fields by key, converts enum values to and from their names, and supplies
 * the TypeInfo of value types whose description is fixed. FieldList::Find follows base-class
 * entries recursively and adjusts the owner pointer on the way, so the returned entry and owner
 * can go straight into FieldInfo::Get. The shared descriptions and type names are function-local
 * statics, built on first use and kept until the program exits.
 */
#include "engine/data/fields.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/core/ascii_case.h"

namespace engine {

const FieldList& EmptyFieldList() {
  static const FieldList empty;
  return empty;
}

const FieldInfo* FieldList::Find(std::string_view name, void** owner) const {
  for (const FieldInfo& field : fields_) {
    if (field.isBase()) {
      void* base = nullptr;
      if (owner && *owner) base = field.type->toFieldsOwner(field.Get(*owner));
      // The recursive call gets its own copy of the pointer. A miss in this base therefore leaves
      // *owner as it was, still right for the entries that follow.
      void* inner = base;
      if (const FieldInfo* found = field.type->fields().Find(name, owner ? &inner : nullptr)) {
        if (owner) *owner = inner;
        return found;
      }
    } else if (name == field.name) {
      return &field;
    }
  }
  return nullptr;
}

const char* EnumName(std::span<const EnumEntry> names, long long value) {
  // When two names share a value, the one listed first is returned.
  for (const EnumEntry& e : names)
    if (e.value == value) return e.name;
  return nullptr;
}

bool EnumValue(std::span<const EnumEntry> names, std::string_view name, long long* value) {
  // The exact pass covers the whole table before case is ignored: with entries Head and head, the
  // key "head" gives the second. On failure *value is left untouched.
  for (const EnumEntry& e : names)
    if (name == e.name) {
      *value = e.value;
      return true;
    }
  for (const EnumEntry& e : names)
    if (EqualsIgnoringAsciiCase(name, e.name)) {
      *value = e.value;
      return true;
    }
  return false;
}

namespace detail {

const char* ReadableTypeName(const std::type_info& type) {
  // Map nodes don't move when others are added, so the returned c_str() pointers stay valid as the
  // table grows.
  static std::map<const std::type_info*, std::string> names;
  auto it = names.find(&type);
  if (it != names.end()) return it->second.c_str();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // The engine's own classes go by their short names, as in data files.
  if (name.rfind("engine::", 0) == 0 && name.find("::", 8) == std::string::npos) name.erase(0, 8);
  return names.emplace(&type, std::move(name)).first->second.c_str();
}

#define ENGINE_FIXED_TYPE(Function, Kind, Name) \
  const TypeInfo* Function() {                  \
    static const TypeInfo info{Kind, Name};     \
    return &info;                               \
  }

ENGINE_FIXED_TYPE(BoolType, FieldKind::Bool, "bool")
ENGINE_FIXED_TYPE(StringType, FieldKind::String, "string")
ENGINE_FIXED_TYPE(Vector2Type, FieldKind::Vector2, "Vector2")
ENGINE_FIXED_TYPE(Vector3Type, FieldKind::Vector3, "Vector3")
ENGINE_FIXED_TYPE(Vector4Type, FieldKind::Vector4, "Vector4")
ENGINE_FIXED_TYPE(QuaternionType, FieldKind::Quaternion, "Quaternion")
ENGINE_FIXED_TYPE(ColorType, FieldKind::Color, "Color")
ENGINE_FIXED_TYPE(RectType, FieldKind::Rect, "Rect")
ENGINE_FIXED_TYPE(CurveType, FieldKind::Curve, "AnimationCurve")
ENGINE_FIXED_TYPE(GradientType, FieldKind::Gradient, "Gradient")

#undef ENGINE_FIXED_TYPE

}  // namespace detail

}  // namespace engine
