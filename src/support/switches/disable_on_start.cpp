/*
 * Deactivates the component's whole game object from its Start callback.
 */
#include "support/switches/disable_on_start.h"

#include "engine/core/game_object.h"

void DisableOnStart::Start() { gameObject()->SetActive(false); }
