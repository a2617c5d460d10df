// The support library's component and data-asset types, registered by name
// so that scenes, prefabs and data files can name them. Call once at
// start-up, before the first scene loads; calling again is harmless.
#pragma once

void RegisterSupportTypes();
