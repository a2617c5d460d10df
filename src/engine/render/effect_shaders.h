// The effect shaders: particles, trails and lines ("Particles/Standard Unlit",
// alpha blended, and "Particles/Additive"), both texture x "_Color" x vertex
// colour, drawn from both sides without writing depth. Registered once, on
// first use.
#pragma once

namespace engine {

class Material;

// Puts the effect shaders in the shader registry; harmless to call again.
void RegisterEffectShaders();

// The shared default material of particles, trails and lines
// ("Particles/Standard Unlit"), made once in the runtime pool.
Material* DefaultEffectMaterial();

}  // namespace engine
