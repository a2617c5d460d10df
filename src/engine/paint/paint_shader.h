// The paint shader "Paint/Masked": the lit base colour (_Color x _MainTex)
// with the paint (_Paint) laid over it where the mask (_Mask, alpha) allows,
// the paintable area tinted by _ShowMask (rgb multiplied in by its alpha)
// and the surface normal bent by the painted normal map (_BumpMap, scaled by
// _BumpScale).
#pragma once

namespace engine {

inline constexpr const char* kPaintShaderName = "Paint/Masked";

// Registers the shader (once).
void RegisterPaintShader();

}  // namespace engine
