// Serialized fields: a class lists the members that data files set, once,
// with ENGINE_FIELDS. Each entry pairs a file name with a member and a
// description of the member's value type (TypeInfo), which the JSON reader and
// writer (json_io.h) walk. Defaults stay those of the constructor.
//
//   class Mover : public engine::Behaviour {
//     ENGINE_COMPONENT(Mover)
//     ENGINE_FIELDS(Mover, FIELD(speed), FIELD(target), FIELD_AS("path", waypoints))
//    public:
//     float speed = 2.0f;
//     engine::Ref<engine::Transform> target;
//     std::vector<engine::Vector3> waypoints;
//   };
//
// Plain structs (nested records) use the same macro. A class whose base also
// lists fields starts its list with FIELD_BASE(Base). Enums get a name table
// with ENGINE_ENUM (namespace scope) or ENGINE_NESTED_ENUM (inside a class).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math/animation_curve.h"
#include "engine/core/math/color.h"
#include "engine/core/math/gradient.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class FieldList;
class GameObject;

// The kinds of values a field can hold.
enum class FieldKind : std::uint8_t {
  Bool,
  Int,     // any integral type but bool
  Float,   // float or double
  String,  // std::string
  Enum,    // by name (with a name table) or by number
  Vector2,
  Vector3,
  Vector4,
  Quaternion,  // Euler degrees in files
  Color,
  Rect,
  Curve,     // AnimationCurve
  Gradient,
  List,      // std::vector of any kind
  Record,    // a struct with its own field list
  Ref,       // Ref<T>: an object or component of the same file, or an asset
};

// One named value of an enum.
struct EnumEntry {
  const char* name;
  long long value;
};

// Describes a value type to the reader and writer. One instance per C++ type,
// made by TypeOf<T>().
struct TypeInfo {
  FieldKind kind;
  const char* name;  // for messages: "int", "float", "list", the record or enum name

  // Int and Enum: the value as a wide integer, and the type's range.
  long long (*getInt)(const void*) = nullptr;
  void (*setInt)(void*, long long) = nullptr;
  long long minInt = 0;
  long long maxInt = 0;
  // Float: the value as a double; isDouble tells float and double apart.
  double (*getFloat)(const void*) = nullptr;
  void (*setFloat)(void*, double) = nullptr;
  bool isDouble = false;
  // Enum: its named values (empty without a name table).
  std::span<const EnumEntry> (*enumNames)() = nullptr;
  // List: the element type and the vector's size, resize and element access.
  const TypeInfo* (*element)() = nullptr;
  std::size_t (*size)(const void*) = nullptr;
  void (*resize)(void*, std::size_t) = nullptr;
  void* (*at)(void*, std::size_t) = nullptr;
  // Record: its field list, and the cast from the record to the class that
  // declared the list (a base of the record, or the record itself).
  const FieldList& (*fields)() = nullptr;
  void* (*toFieldsOwner)(void*) = nullptr;
  // Ref: what the handle accepts, and reading and setting it.
  bool (*accepts)(const Object*) = nullptr;
  Object* (*getRef)(const void*) = nullptr;
  void (*setRef)(void*, Object*) = nullptr;  // null or an object `accepts` took
  bool refToGameObject = false;              // Ref<GameObject>
  bool refToComponent = false;               // Ref<a Component type>
  const std::type_info* refType = nullptr;   // T of Ref<T>
};

// One entry of a field list: a named member, or (name null) the fields of a
// base class read at the same level.
struct FieldInfo {
  const char* name = nullptr;
  const TypeInfo* type = nullptr;
  void* (*access)(const FieldInfo&, void* owner) = nullptr;
  alignas(void*) unsigned char member[2 * sizeof(void*)] = {};
  // The editor attribute on the field (a picker for a text field), or null.
  // It changes nothing at run time.
  const char* attribute = nullptr;

  bool isBase() const { return name == nullptr; }
  void* Get(void* owner) const { return access(*this, owner); }
  const void* Get(const void* owner) const { return access(*this, const_cast<void*>(owner)); }
};

// The serialized fields of one class, in declaration order.
class FieldList {
 public:
  FieldList() = default;
  FieldList(std::initializer_list<FieldInfo> fields) : fields_(fields) {}

  std::span<const FieldInfo> entries() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  // The named field (searching base entries too), or null. *owner is moved
  // to the object the field lives on when it sits in a base.
  const FieldInfo* Find(std::string_view name, void** owner = nullptr) const;
  // Calls f(field, owner) for every named field, bases first in their place.
  template <class F>
  void ForEach(void* owner, F&& f) const;

 private:
  std::vector<FieldInfo> fields_;
};

const FieldList& EmptyFieldList();

namespace detail {
// The readable (demangled) name of a C++ type, kept for the process's life.
const char* ReadableTypeName(const std::type_info& type);
}  // namespace detail

// --- the type name a class goes by in messages and files ---
template <class T>
const char* TypeNameOf() {
  if constexpr (requires { T::kTypeName; })
    return T::kTypeName;
  else
    return detail::ReadableTypeName(typeid(T));
}

// --- enums ---
// An enum with a name table declares `EngineEnumNames(E*)` through
// ENGINE_ENUM or ENGINE_NESTED_ENUM; found by argument-dependent lookup.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) {
  { EngineEnumNames(e) } -> std::convertible_to<std::span<const EnumEntry>>;
};

// The name of an enum value, or null when the table has none.
const char* EnumName(std::span<const EnumEntry> names, long long value);
// The value of a name (exact first, then ignoring ASCII case); false when unknown.
bool EnumValue(std::span<const EnumEntry> names, std::string_view name, long long* value);

template <class E>
const char* EnumName(E value) {
  if constexpr (NamedEnum<E>)
    return EnumName(EngineEnumNames(static_cast<E*>(nullptr)), static_cast<long long>(value));
  else
    return nullptr;
}

// --- the TypeInfo of each supported C++ type ---
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using target = T;
};
template <class T>
concept RecordType = !std::is_base_of_v<Object, T> && requires {
  { T::StaticFields() } -> std::same_as<const FieldList&>;
  typename T::FieldsOwner;
};

namespace detail {
// Types with one fixed description, defined in fields.cpp.
const TypeInfo* BoolType();
const TypeInfo* StringType();
const TypeInfo* Vector2Type();
const TypeInfo* Vector3Type();
const TypeInfo* Vector4Type();
const TypeInfo* QuaternionType();
const TypeInfo* ColorType();
const TypeInfo* RectType();
const TypeInfo* CurveType();
const TypeInfo* GradientType();
template <class T>
struct Unsupported : std::false_type {};
}  // namespace detail

template <class T>
const TypeInfo* TypeOf();

namespace detail {

template <class T>
const TypeInfo* IntTypeOf() {
  static const TypeInfo info = [] {
    TypeInfo t{FieldKind::Int, "int"};
    if constexpr (sizeof(T) == 8 && std::is_signed_v<T>) t.name = "int64";
    if constexpr (std::is_unsigned_v<T>) t.name = "unsigned integer";
    t.getInt = [](const void* p) { return static_cast<long long>(*static_cast<const T*>(p)); };
    t.setInt = [](void* p, long long v) { *static_cast<T*>(p) = static_cast<T>(v); };
    t.minInt = static_cast<long long>(std::numeric_limits<T>::min());
    // Unsigned 64-bit values above the signed range are not representable in files.
    t.maxInt = sizeof(T) < sizeof(long long) || std::is_signed_v<T>
                   ? static_cast<long long>(std::numeric_limits<T>::max())
                   : std::numeric_limits<long long>::max();
    return t;
  }();
  return &info;
}

template <class T>
const TypeInfo* FloatTypeOf() {
  static const TypeInfo info = [] {
    TypeInfo t{FieldKind::Float, std::is_same_v<T, float> ? "float" : "double"};
    t.getFloat = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
    t.setFloat = [](void* p, double v) { *static_cast<T*>(p) = static_cast<T>(v); };
    t.isDouble = !std::is_same_v<T, float>;
    return t;
  }();
  return &info;
}

template <class E>
const TypeInfo* EnumTypeOf() {
  static const TypeInfo info = [] {
    using U = std::underlying_type_t<E>;
    TypeInfo t{FieldKind::Enum, TypeNameOf<E>()};
    t.getInt = [](const void* p) { return static_cast<long long>(*static_cast<const E*>(p)); };
    t.setInt = [](void* p, long long v) { *static_cast<E*>(p) = static_cast<E>(static_cast<U>(v)); };
    t.minInt = static_cast<long long>(std::numeric_limits<U>::min());
    t.maxInt = sizeof(U) < sizeof(long long) || std::is_signed_v<U>
                   ? static_cast<long long>(std::numeric_limits<U>::max())
                   : std::numeric_limits<long long>::max();
    if constexpr (NamedEnum<E>) {
      t.enumNames = [] { return std::span<const EnumEntry>(EngineEnumNames(static_cast<E*>(nullptr))); };
    }
    return t;
  }();
  return &info;
}

template <class V>
const TypeInfo* ListTypeOf() {
  using T = typename V::value_type;
  static_assert(!std::is_same_v<T, bool>, "std::vector<bool> can't be a serialized field; use std::vector<char>");
  static const TypeInfo info = [] {
    TypeInfo t{FieldKind::List, "list"};
    t.element = [] { return TypeOf<T>(); };
    t.size = [](const void* p) { return static_cast<const V*>(p)->size(); };
    t.resize = [](void* p, std::size_t n) { static_cast<V*>(p)->resize(n); };
    t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<V*>(p))[i]; };
    return t;
  }();
  return &info;
}

template <class R>
const TypeInfo* RecordTypeOf() {
  static const TypeInfo info = [] {
    TypeInfo t{FieldKind::Record, TypeNameOf<R>()};
    t.fields = [] () -> const FieldList& { return R::StaticFields(); };
    t.toFieldsOwner = [](void* p) -> void* {
      return static_cast<typename R::FieldsOwner*>(static_cast<R*>(p));
    };
    return t;
  }();
  return &info;
}

template <class T>
const TypeInfo* RefTypeOf() {
  static const TypeInfo info = [] {
    TypeInfo t{FieldKind::Ref, TypeNameOf<T>()};
    t.accepts = [](const Object* o) { return o && dynamic_cast<const T*>(o) != nullptr; };
    t.getRef = [](const void* p) -> Object* { return static_cast<const Ref<T>*>(p)->get(); };
    t.setRef = [](void* p, Object* o) { *static_cast<Ref<T>*>(p) = o ? dynamic_cast<T*>(o) : nullptr; };
    t.refToGameObject = std::is_same_v<T, GameObject>;
    t.refToComponent = std::is_base_of_v<Component, T>;
    t.refType = &typeid(T);
    return t;
  }();
  return &info;
}

}  // namespace detail

// The description of T; a type that can't be serialized fails to compile here.
template <class T>
const TypeInfo* TypeOf() {
  if constexpr (std::is_same_v<T, bool>)
    return detail::BoolType();
  else if constexpr (std::is_integral_v<T>)
    return detail::IntTypeOf<T>();
  else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
    return detail::FloatTypeOf<T>();
  else if constexpr (std::is_enum_v<T>)
    return detail::EnumTypeOf<T>();
  else if constexpr (std::is_same_v<T, std::string>)
    return detail::StringType();
  else if constexpr (std::is_same_v<T, Vector2>)
    return detail::Vector2Type();
  else if constexpr (std::is_same_v<T, Vector3>)
    return detail::Vector3Type();
  else if constexpr (std::is_same_v<T, Vector4>)
    return detail::Vector4Type();
  else if constexpr (std::is_same_v<T, Quaternion>)
    return detail::QuaternionType();
  else if constexpr (std::is_same_v<T, Color>)
    return detail::ColorType();
  else if constexpr (std::is_same_v<T, Rect>)
    return detail::RectType();
  else if constexpr (std::is_same_v<T, AnimationCurve>)
    return detail::CurveType();
  else if constexpr (std::is_same_v<T, Gradient>)
    return detail::GradientType();
  else if constexpr (IsVector<T>::value)
    return detail::ListTypeOf<T>();
  else if constexpr (IsRef<T>::value)
    return detail::RefTypeOf<typename IsRef<T>::target>();
  else if constexpr (RecordType<T>)
    return detail::RecordTypeOf<T>();
  else
    static_assert(detail::Unsupported<T>::value,
                  "this member type can't be a serialized field (give a struct ENGINE_FIELDS, hold objects "
                  "through Ref<T>)");
}

// A field entry for a member of Owner (the member may sit in a base of
// Owner); `name` is the key in files.
template <class Owner, class C, class M>
FieldInfo FieldOf(const char* name, M C::*member) {
  static_assert(std::is_base_of_v<C, Owner> || std::is_same_v<C, Owner>, "the member is not one of the class's");
  M Owner::*own = member;
  FieldInfo f;
  f.name = name;
  f.type = TypeOf<M>();
  static_assert(sizeof(own) <= sizeof(f.member), "member pointer too large");
  std::memcpy(f.member, &own, sizeof(own));
  f.access = [](const FieldInfo& self, void* owner) -> void* {
    M Owner::*m;
    std::memcpy(&m, self.member, sizeof(m));
    return &(static_cast<Owner*>(owner)->*m);
  };
  return f;
}
// The same, for a member of the class it is named through: Field("speed", &Mover::speed).
template <class C, class M>
FieldInfo Field(const char* name, M C::*member) {
  return FieldOf<C>(name, member);
}

// A field entry carrying an editor attribute: a class with a static
// `kName` (FIELD_ATTR(SceneSelectorAttribute, scene)).
template <class Attribute>
FieldInfo WithAttribute(FieldInfo f) {
  f.attribute = Attribute::kName;
  return f;
}

// The fields of a base class, read and written at the same level.
template <class Self, class Base>
FieldInfo BaseFields() {
  static_assert(std::is_base_of_v<Base, Self>, "FIELD_BASE names a class that is not a base");
  static_assert(requires { Base::StaticFields(); }, "FIELD_BASE names a class without ENGINE_FIELDS");
  FieldInfo f;
  f.name = nullptr;
  f.type = detail::RecordTypeOf<Base>();
  f.access = [](const FieldInfo&, void* owner) -> void* {
    return static_cast<Base*>(static_cast<Self*>(owner));
  };
  return f;
}

// The field list of T (its own or inherited), and the cast from T to the
// class that declared it. Classes without ENGINE_FIELDS have an empty list.
template <class T>
const FieldList& FieldsOf() {
  if constexpr (requires { T::StaticFields(); })
    return T::StaticFields();
  else
    return EmptyFieldList();
}
template <class T>
void* FieldsOwnerOf(T* object) {
  if constexpr (requires { typename T::FieldsOwner; })
    return static_cast<typename T::FieldsOwner*>(object);
  else
    return object;
}

template <class F>
void FieldList::ForEach(void* owner, F&& f) const {
  for (const FieldInfo& field : fields_) {
    if (field.isBase()) {
      void* base = field.type->toFieldsOwner(field.Get(owner));
      field.type->fields().ForEach(base, f);
    } else {
      f(field, owner);
    }
  }
}

}  // namespace engine

// --- declaring fields ---

// Lists the serialized fields of a class or struct, inside its body.
#define ENGINE_FIELDS(Class, ...)                      \
 public:                                               \
  using FieldsOwner = Class;                           \
  static const ::engine::FieldList& StaticFields() {   \
    using Self = Class;                                \
    static const ::engine::FieldList list{__VA_ARGS__}; \
    return list;                                       \
  }                                                    \
                                                       \
 private:

// A field saved under the member's own name.
#define ENGINE_FIELD(member) ::engine::FieldOf<Self>(#member, &Self::member)
// A field saved under another name.
#define ENGINE_FIELD_AS(fileName, member) ::engine::FieldOf<Self>(fileName, &Self::member)
// The fields of a base class.
#define ENGINE_FIELD_BASE(Base) ::engine::BaseFields<Self, Base>()

#define FIELD(member) ENGINE_FIELD(member)
// A field with an editor attribute (a marker class with a static kName).
#define FIELD_ATTR(Attribute, member) ::engine::WithAttribute<Attribute>(ENGINE_FIELD(member))
#define FIELD_AS(fileName, member) ENGINE_FIELD_AS(fileName, member)
#define FIELD_BASE(Base) ENGINE_FIELD_BASE(Base)

// --- naming enum values ---

#define ENGINE_PP_PARENS ()
// Up to 256 entries per list (4^4 rescans).
#define ENGINE_PP_EXPAND(...) ENGINE_PP_EXPAND4(ENGINE_PP_EXPAND4(ENGINE_PP_EXPAND4(ENGINE_PP_EXPAND4(__VA_ARGS__))))
#define ENGINE_PP_EXPAND4(...) ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(__VA_ARGS__))))
#define ENGINE_PP_EXPAND3(...) ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(__VA_ARGS__))))
#define ENGINE_PP_EXPAND2(...) ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(__VA_ARGS__))))
#define ENGINE_PP_EXPAND1(...) __VA_ARGS__
#define ENGINE_PP_FOR_EACH(macro, ctx, ...) \
  __VA_OPT__(ENGINE_PP_EXPAND(ENGINE_PP_FOR_EACH_STEP(macro, ctx, __VA_ARGS__)))
#define ENGINE_PP_FOR_EACH_STEP(macro, ctx, first, ...) \
  macro(ctx, first) __VA_OPT__(ENGINE_PP_FOR_EACH_AGAIN ENGINE_PP_PARENS(macro, ctx, __VA_ARGS__))
#define ENGINE_PP_FOR_EACH_AGAIN() ENGINE_PP_FOR_EACH_STEP
#define ENGINE_PP_ENUM_ENTRY(Enum, value) ::engine::EnumEntry{#value, static_cast<long long>(Enum::value)},

// Names the values of an enum declared at namespace scope (place it right
// after the enum, in the same namespace): ENGINE_ENUM(BodyPart, Head, Torso).
#define ENGINE_ENUM(Enum, ...)                                                   \
  [[maybe_unused]] inline std::span<const ::engine::EnumEntry> EngineEnumNames(Enum*) { \
    static const ::engine::EnumEntry table[] = {                                \
        ENGINE_PP_FOR_EACH(ENGINE_PP_ENUM_ENTRY, Enum, __VA_ARGS__)};           \
    return table;                                                                \
  }

// The same for an enum declared inside a class (place it in the class body).
#define ENGINE_NESTED_ENUM(Enum, ...)                                            \
  friend std::span<const ::engine::EnumEntry> EngineEnumNames(Enum*) {          \
    static const ::engine::EnumEntry table[] = {                                \
        ENGINE_PP_FOR_EACH(ENGINE_PP_ENUM_ENTRY, Enum, __VA_ARGS__)};           \
    return table;                                                                \
  }

// Names for the core's own enums (SystemLanguage, WrapMode, ...).
#include "engine/data/core_enum_names.h"
