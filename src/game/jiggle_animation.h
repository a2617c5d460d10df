// JiggleAnimation: the springy wobble of the item being made; the engine's
// component (engine/anim/jiggle_animation.h) under the name the steps use.
#pragma once

#include "engine/anim/jiggle_animation.h"

using JiggleAnimation = engine::JiggleAnimation;
