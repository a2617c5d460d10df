// RegisterUITypes: names every UI component in the type registry, so that
// scene and prefab files can hold them.
#pragma once

namespace engine {

void RegisterUITypes();

}  // namespace engine
