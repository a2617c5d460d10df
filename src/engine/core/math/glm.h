// The one place that configures and includes glm for the whole code base:
// vectors start at zero, quaternions and matrices at identity.
#pragma once

#ifndef GLM_FORCE_CTOR_INIT
#define GLM_FORCE_CTOR_INIT
#endif

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#if GLM_CONFIG_CTOR_INIT == GLM_CTOR_INIT_DISABLE
#error \
    "glm was included before engine/core/math/glm.h; include the engine's math headers first so that glm types are initialised"
#endif
