// The game flow's component and data-asset types, registered by name so that
// scenes, prefabs and level bundles can name them. Call once at start-up,
// before the first scene loads; calling again is harmless.
#pragma once

void RegisterGameTypes();
