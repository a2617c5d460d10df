// Tween shortcuts for materials (a colour or a float by property name, and
// the fade of the main colour's alpha), cameras (field of view) and sprite
// renderers (colour and fade). Each is filed under the object it changes.
#pragma once

#include <string>

#include "engine/anim/tween.h"
#include "engine/core/math/color.h"
#include "engine/data/material.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

namespace engine::Tweens {

Tween DOColor(Material* material, const Color& to, float duration);
Tween DOColor(Material* material, const Color& to, const std::string& property, float duration);
Tween DOFloat(Material* material, float to, const std::string& property, float duration);
Tween DOFade(Material* material, float to, float duration);
Tween DOFade(Material* material, float to, const std::string& property, float duration);

Tween DOFieldOfView(Camera* camera, float to, float duration);

Tween DOColor(SpriteRenderer* renderer, const Color& to, float duration);
Tween DOFade(SpriteRenderer* renderer, float to, float duration);

}  // namespace engine::Tweens
