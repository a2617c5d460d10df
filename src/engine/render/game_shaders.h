// The game's own shaders, registered as CPU programs:
//  "Custom/Paintable"  lit item surface: _MainTex x _Color x vertex colour,
//                      the paint layer "_Paint" laid over it by its alpha,
//                      a gloss highlight ("_Glossiness", 0..1) and a rim
//                      outline of "_OutlineColor" whose reach is the size
//                      of "_OutlineFactor" (0: none; the painting step
//                      tweens it, -0.54 when shown).
//  "Custom/MatCap"     the same paint and outline over a matcap look:
//                      "_MatCap" (lit sphere picture) plus a second layer
//                      "_MatCap2" blended in by "_MatCap2Factor" (polish).
//  "Custom/MaskCutout" the visual paint mask: "_Color" where the mask
//                      texture "_MainTex" (red x alpha) reaches "_Cutoff",
//                      nothing elsewhere; drawn from both sides.
//  "Custom/DepthOnly"  writes depth only (hides what lies behind it).
//  "Custom/Outline"    flat "_OutlineColor" x vertex colour, front faces
//                      culled: the shell of the mesh outline.
#pragma once

namespace engine {

// Puts the game's shaders in the shader registry; harmless to call again.
void RegisterGameShaders();

}  // namespace engine
