// The generators a bundle manifest (bundle.json) can name, each turning its
// parameters into the bytes of one file: "blob" and "box" models (.glb),
// "checker" textures, "radial_mask" masks and "band_mask" paint masks (.png), "tone" sounds (.wav).
// docs/content.md lists the parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentgen {

// Runs the generator that `spec["generator"]` names with the other keys of
// `spec` as its parameters. False with the problem logged, naming `where`.
bool Generate(const nlohmann::json& spec, const std::string& where, std::vector<std::uint8_t>* bytes);

// The generator names, for messages.
std::vector<std::string> GeneratorNames();

}  // namespace contentgen
