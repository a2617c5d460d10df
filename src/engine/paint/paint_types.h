// RegisterPaintTypes: puts the paint components in the type registry so that
// scene files can name them, and registers the paint shader.
#pragma once

namespace engine {

void RegisterPaintTypes();

}  // namespace engine
