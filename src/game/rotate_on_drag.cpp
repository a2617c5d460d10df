/*
 * Makes the transform's present local rotation both start and target.
 */
#include "game/rotate_on_drag.h"

#include "engine/core/transform.h"

void RotateOnDrag::InitWithCurrentRotation() { InitWith(transform()->localRotation()); }
