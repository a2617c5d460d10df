// Names for the enums of the engine core, so that fields of these types are
// written and read by name in data files ("ChineseSimplified", not 40).
// Included by fields.h; the core itself stays free of the field system.
#pragma once

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/gradient.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

namespace engine {

ENGINE_ENUM(SystemLanguage, Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
            English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian,
            Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian,
            SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese,
            ChineseSimplified, ChineseTraditional, Hindi, Unknown)
ENGINE_ENUM(ApplicationInstallMode, Unknown, Store, DeveloperBuild, Adhoc, Enterprise, Editor)
ENGINE_ENUM(LogLevel, Info, Warning, Error)
ENGINE_ENUM(Space, World, Self)
// Once and ClampForever are other names of Clamp: they read as Clamp.
ENGINE_ENUM(WrapMode, Clamp, Loop, PingPong, Once, ClampForever)
ENGINE_ENUM(GradientMode, Blend, Fixed)

}  // namespace engine
