// TypeRegistry: the component and data-asset types that data files may name,
// by type name, with their factories and serialized field lists.
//
// Registration is explicit: each library offers one function that registers
// its types (for example RegisterRenderTypes()), and the game calls them all
// from one place at start-up, before the first scene loads. Registering the
// same class again is harmless; another class under a taken name is refused
// with a logged error.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"

namespace engine {

enum class TypeCategory { Component, DataAsset };

struct RegisteredType {
  std::string name;
  TypeCategory category;
  std::type_index type;
  // The serialized fields, and the cast from an object of this type to the
  // class that declared them.
  const FieldList* fields;
  void* (*fieldsOwner)(Object*);
  // A fresh instance with the constructor's defaults.
  std::function<std::unique_ptr<Object>()> create;

  std::unique_ptr<Component> CreateComponent() const;
  std::unique_ptr<DataAsset> CreateDataAsset() const;
};

class TypeRegistry {
 public:
  // Registers T under T::kTypeName (given by ENGINE_COMPONENT and
  // ENGINE_DATA_ASSET) or under `name`. False when the name is taken by
  // another class.
  template <class T>
  static bool RegisterComponent(std::string_view name = {}) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent takes a component class");
    return Add(MakeEntry<T>(name, TypeCategory::Component));
  }
  template <class T>
  static bool RegisterDataAsset(std::string_view name = {}) {
    static_assert(std::is_base_of_v<DataAsset, T>, "RegisterDataAsset takes a data asset class");
    return Add(MakeEntry<T>(name, TypeCategory::DataAsset));
  }

  static const RegisteredType* Find(std::string_view name);
  // The entry of an object's own type (by its TypeName()), or null.
  static const RegisteredType* FindFor(const Object& object);
  static std::vector<std::string> Names(TypeCategory category);

  // Null when the name is unknown or of the other category (nothing logged).
  static std::unique_ptr<Component> CreateComponent(std::string_view name);
  static std::unique_ptr<DataAsset> CreateDataAsset(std::string_view name);

  // Tests only: forgets every registration.
  static void ClearForTests();

 private:
  template <class T>
  static RegisteredType MakeEntry(std::string_view name, TypeCategory category) {
    static_assert(!std::is_abstract_v<T>, "only concrete classes can be registered");
    return RegisteredType{
        name.empty() ? std::string(TypeNameOf<T>()) : std::string(name),
        category,
        std::type_index(typeid(T)),
        &FieldsOf<T>(),
        [](Object* o) -> void* { return FieldsOwnerOf(static_cast<T*>(o)); },
        [] { return std::unique_ptr<Object>(new T()); },
    };
  }
  static bool Add(RegisteredType entry);
};

}  // namespace engine
