// The economy's component types, registered by name so that scenes and
// prefabs can name them. Call once at start-up, before the first scene
// loads; calling again is harmless.
#pragma once

void RegisterEconomyTypes();
