/*
 * Copies reflected fields by mutual recursion: CopyFields walks a field list and hands each value
 * to CopyFieldValue, which returns to CopyFields for nested records. Plain kinds are assigned
 * directly, while numbers, lists and handles go through the accessors of their type description.
 * Both sides must have the layout that the description states, since the untyped pointers carry no
 * check.
 */
#include "support/helpers/field_copy.h"

#include <string>

namespace Nivo::Helpers {
namespace {

// Both pointers must address a living V, because this runs V's own assignment and does not
// construct anything.
template <class V>
void Assign(void* destination, const void* source) {
  *static_cast<V*>(destination) = *static_cast<const V*>(source);
}

}  // namespace

void CopyFieldValue(const engine::TypeInfo& type, void* destination, const void* source) {
  using engine::FieldKind;
  switch (type.kind) {
    case FieldKind::Bool:
      Assign<bool>(destination, source);
      break;
    case FieldKind::Int:
    case FieldKind::Enum:
      type.setInt(destination, type.getInt(source));
      break;
    case FieldKind::Float:
      type.setFloat(destination, type.getFloat(source));
      break;
    case FieldKind::String:
      Assign<std::string>(destination, source);
      break;
    case FieldKind::Vector2:
      Assign<engine::Vector2>(destination, source);
      break;
    case FieldKind::Vector3:
      Assign<engine::Vector3>(destination, source);
      break;
    case FieldKind::Vector4:
      Assign<engine::Vector4>(destination, source);
      break;
    case FieldKind::Quaternion:
      Assign<engine::Quaternion>(destination, source);
      break;
    case FieldKind::Color:
      Assign<engine::Color>(destination, source);
      break;
    case FieldKind::Rect:
      Assign<engine::Rect>(destination, source);
      break;
    case FieldKind::Curve:
      Assign<engine::AnimationCurve>(destination, source);
      break;
    case FieldKind::Gradient:
      Assign<engine::Gradient>(destination, source);
      break;
    case FieldKind::List: {
      // Copying a list onto itself would change nothing, so the resize and the element loop are
      // skipped.
      if (destination == source) break;
      void* from = const_cast<void*>(source);
      const std::size_t n = type.size(source);
      // The destination takes the source's length first, so every index in the loop exists on both
      // sides and surplus old elements are gone.
      type.resize(destination, n);
      const engine::TypeInfo& element = *type.element();
      for (std::size_t i = 0; i < n; ++i) CopyFieldValue(element, type.at(destination, i), type.at(from, i));
      break;
    }
    case FieldKind::Record: {
      void* from = const_cast<void*>(source);
      CopyFields(type.fields(), type.toFieldsOwner(destination), type.toFieldsOwner(from));
      break;
    }
    case FieldKind::Ref:
      // Only the handle is copied, so both owners then refer to the same object.
      type.setRef(destination, type.getRef(source));
      break;
  }
}

void CopyFields(const engine::FieldList& fields, void* destinationOwner, const void* sourceOwner) {
  void* from = const_cast<void*>(sourceOwner);
  for (const engine::FieldInfo& field : fields.entries()) {
    // A base entry stands for the inherited part: its own list is walked, with both owners
    // converted to the class that declared it.
    if (field.isBase()) {
      CopyFields(field.type->fields(), field.type->toFieldsOwner(field.Get(destinationOwner)),
                 field.type->toFieldsOwner(field.Get(from)));
    } else {
      CopyFieldValue(*field.type, field.Get(destinationOwner), field.Get(from));
    }
  }
}

}  // namespace Nivo::Helpers
