// RegisterContentTypes: registers the asset loaders and every type that the
// shipped scenes, prefabs and bundles name, from the engine up to the SDK
// glue. The game calls it at start-up; tests that load shipped content call
// it instead of repeating the list.
#pragma once

void RegisterContentTypes();
