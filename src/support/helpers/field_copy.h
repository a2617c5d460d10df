// Copies the values of serialized fields from one object to another of the
// same class, walking the field list (lists and nested records deeply, handles
// as handles). It stands in for copying a component's public fields.
#pragma once

#include "engine/data/fields.h"

namespace Nivo::Helpers {

// Copies one value of type `type` from `source` to `destination`.
void CopyFieldValue(const engine::TypeInfo& type, void* destination, const void* source);
// Copies every field of `fields`; the owners are the classes that declared the list.
void CopyFields(const engine::FieldList& fields, void* destinationOwner, const void* sourceOwner);

}  // namespace Nivo::Helpers
