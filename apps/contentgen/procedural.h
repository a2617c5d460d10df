// The procedural shapes, pictures and sounds of the sample content, made the
// same way on every run: a skinned, morphing sphere ("blob"), a box, checker
// textures, radial masks and short tones.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/image_codec.h"
#include "engine/data/mesh_data.h"
#include "glb_writer.h"

namespace contentgen {

struct BlobOptions {
  std::string name = "blob";
  int rings = 16;      // latitude bands
  int segments = 24;   // longitude bands
  float radius = 0.5f;
  glm::vec4 color{0.9f, 0.75f, 0.6f, 1.0f};
};
// A UV sphere with normals, tangents and uv, two blend shapes ("Squash",
// "Stretch") and a two-bone skin (Root at the centre, Top above it; the
// upper half follows Top), as a model: node "Body" shows the mesh, nodes
// "Root" and "Top" are the bones.
GlbModel MakeBlobModel(const BlobOptions& options);

struct BoxOptions {
  std::string name = "box";
  glm::vec3 size{1.0f};
  glm::vec4 color{1.0f};
};
// A box with one quad of four vertices per face, as a model of one node.
GlbModel MakeBoxModel(const BoxOptions& options);

// A square of `cells` x `cells` squares in two colours (RGBA8, 0..255).
engine::ImageData MakeChecker(int size, int cells, const glm::vec4& a, const glm::vec4& b);
// White inside `inner`, black outside `outer` (fractions of the half size),
// a smooth ramp between, opaque.
engine::ImageData MakeRadialMask(int size, float inner, float outer);

// A mono sine tone with a short attack and an exponential decay.
std::vector<float> MakeTone(float frequency, float seconds, int sampleRate, float amplitude);

}  // namespace contentgen
