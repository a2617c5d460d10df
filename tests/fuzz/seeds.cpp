// Writes the starting corpus of each fuzz target: small valid files of the
// kinds the codecs read. Usage: fuzz_seeds <corpus folder>; files go to
// <folder>/<target>/seed-*, overwritten on every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/image_codec.h"
#include "engine/data/zip_archive.h"
#include "gltf_builder.h"
#include "image_writers.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Creates missing parent folders too, and an empty vector still produces a file, of length zero.
void Write(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(folder);
  // Binary mode keeps bytes such as 0x0A from being translated on platforms that do so. The stream
  // is a temporary, so it is flushed and closed when this statement ends.
  std::ofstream(folder / ("seed-" + name), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Derives the four channel bytes of a pixel from its index i, wrapping modulo 256: pixel 20 gets 4
// (260 - 256), 140, 60 and 235. Rows follow each other without padding, so rgba holds width *
// height * 4 bytes.
engine::ImageData Picture(int width, int height) {
  engine::ImageData image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i)
    image.rgba.insert(image.rgba.end(), {uint8_t(i * 13), uint8_t(i * 7), uint8_t(i * 3), uint8_t(255 - i)});
  return image;
}

// A JPEG of a fixed byte pattern, written by libjpeg at quality 50.
std::vector<uint8_t> PatternJpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive) {
  // Rows are packed without padding because LibjpegFile finds row y at y * width * components.
  const size_t stride = static_cast<size_t>(width) * components;
  std::vector<uint8_t> pixels(stride * height);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y)
    for (size_t i = 0; i < stride; ++i) pixels[y * stride + i] = static_cast<uint8_t>(i * 9 + y * 5);
  // The cast in the loop above wraps the pattern: at y = 1, i = 30 the sum is 275, stored as 19.
  return fixtures::LibjpegFile(width, height, components, space, pixels, 50, progressive);
}

// A skinned, morphing triangle pair with a textured material, as .gltf text
// and as .glb.
struct SmallModel : fixtures::GltfBuilder {
  SmallModel() {
    // Corners of a unit square in the z = 0 plane. AddAccessor's result is the number the JSON
    // below refers to, and its last argument must go with the vector's element type: 5126 with
    // float, 5123 with uint16_t, 5121 with uint8_t.
    const int pos = AddAccessor(std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3, 5126);
    const int nrm = AddAccessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3, 5126);
    const int uv = AddAccessor(std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2, 5126);
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const int idx = AddAccessor(std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, "SCALAR", 1, 5123);
    // These values index the skin's joint list, not the node list; the two agree here only because
    // that list is [0, 1].
    const int joints = AddAccessor(std::vector<uint8_t>{0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4, 5121);
    // The four weights of a vertex add up to 1. Vertex 1 is split evenly between joints 0 and 1;
    // the others follow a single joint.
    const int weights = AddAccessor(std::vector<float>{1, 0, 0, 0, .5f, .5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4, 5126);
    // Morph positions are offsets from the base, so full weight moves each vertex by 1 along z.
    const int morph = AddAccessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3, 5126);
    std::vector<float> binds(32, 0.0f);
    // Sets the diagonals of two 4x4 identity matrices, one per joint: i * 5 gives 0, 5, 10, 15,
    // and the second matrix starts at 16.
    for (int i = 0; i < 4; ++i) binds[i * 5] = binds[16 + i * 5] = 1.0f;
    const int ibm = AddAccessor(binds, "MAT4", 16, 5126);
    // An embedded image refers to a buffer view directly, so the encoded file gets a view and no
    // accessor.
    const std::vector<uint8_t> png = engine::EncodePNG(Picture(2, 2));
    const int image = AddView(png.data(), png.size());

    json primitive = {{"attributes",
                       {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                      {"indices", idx},
                      {"material", 0}};
    primitive["targets"] = json::array({json{{"POSITION", morph}}});
    // json::array is spelled out because a brace list made up of key/value pairs would become an
    // object. The single target name matches the single morph target above.
    doc["meshes"] = json::array({json{{"name", "Quad"}, {"primitives", json::array({primitive})},
                                      {"extras", {{"targetNames", json::array({"Bend"})}}}}});
    // Node order is part of the data: the children, the skin's joints, the scene and the animation
    // channels refer to Root, Bone and Quad as 0, 1 and 2.
    doc["nodes"] = json::array({json{{"name", "Root"}, {"children", json::array({1, 2})}, {"rotation", {0, 0, 0, 1}}},
                                json{{"name", "Bone"}, {"translation", {0, 1, 0}}},
                                json{{"name", "Quad"}, {"mesh", 0}, {"skin", 0}}});
    doc["skins"] = json::array({json{{"joints", json::array({0, 1})}, {"inverseBindMatrices", ibm}}});
    // The texture is reached by a chain of indices: primitive to material 0, texture 0, image 0,
    // then the buffer view with the PNG.
    doc["materials"] = json::array({json{{"name", "Paint"},
                                         {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}},
                                         {"alphaMode", "BLEND"}}});
    doc["textures"] = json::array({json{{"source", 0}}});
    doc["images"] = json::array({json{{"bufferView", image}, {"mimeType", "image/png"}}});
    doc["scenes"] = json::array({json{{"nodes", json::array({0})}}});
    doc["scene"] = 0;
    // A wiggle: the bone moves, the root turns in steps, the bend eases in.
    const int times = AddAccessor(std::vector<float>{0, 1}, "SCALAR", 1, 5126);
    // All three samplers share the two key times, so each output needs two keys' worth of values.
    const int moves = AddAccessor(std::vector<float>{0, 1, 0, 0, 2, 0}, "VEC3", 3, 5126);
    // Quaternions in x, y, z, w order: no turn, then 90 degrees about y.
    const int turns = AddAccessor(std::vector<float>{0, 0, 0, 1, 0, .7071f, 0, .7071f}, "VEC4", 4, 5126);
    // A cubic spline stores in-tangent, value and out-tangent for each key, so two keys with one
    // morph weight take six numbers: the values are 0 and 1, the tangents all 0.
    const int bends = AddAccessor(std::vector<float>{0, 0, 0, 0, 1, 0}, "SCALAR", 1, 5126);
    doc["animations"] = json::array({json{
        {"name", "Wiggle"},
        {"samplers", json::array({json{{"input", times}, {"output", moves}},
                                  json{{"input", times}, {"output", turns}, {"interpolation", "STEP"}},
                                  json{{"input", times}, {"output", bends}, {"interpolation", "CUBICSPLINE"}}})},
        {"channels", json::array({json{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
                                  json{{"sampler", 1}, {"target", {{"node", 0}, {"path", "rotation"}}}},
                                  json{{"sampler", 2}, {"target", {{"node", 2}, {"path", "weights"}}}}})}}});
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is accepted; otherwise nothing is written and the exit status is 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];

  const fs::path png = root / "png_decode";
  Write(png, "rgba.png", engine::EncodePNG(Picture(16, 8)));
  const uint8_t grey[] = {0, 50, 100, 150, 200, 250, 1, 2, 3};
  const uint8_t greyAlpha[] = {10, 20, 30, 40};
  const uint8_t paletteIndices[] = {0, 1, 1, 0};
  // Two RGBA entries, opaque red and blue with alpha 100. The indices above must stay below the
  // entry count of 2 passed with them.
  const uint8_t palette[] = {255, 0, 0, 255, 0, 0, 255, 100};
  const uint8_t grey16[] = {0, 1, 255, 254};  // two 16-bit samples
  Write(png, "grey.png", fixtures::LibpngFile(3, 3, PNG_FORMAT_GRAY, grey));
  Write(png, "grey-alpha.png", fixtures::LibpngFile(2, 1, PNG_FORMAT_GA, greyAlpha));
  Write(png, "palette.png",
        fixtures::LibpngFile(2, 2, PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, paletteIndices, palette, 2));
  Write(png, "16bit.png", fixtures::LibpngFile(2, 1, PNG_FORMAT_LINEAR_Y, grey16));

  const fs::path jpeg = root / "jpeg_decode";
  Write(jpeg, "rgb.jpg", engine::EncodeJPG(Picture(16, 16), 75));
  // Neither side is a multiple of 8, so the last blocks carry padding that a decoder has to crop;
  // the 17x9 picture below does the same.
  Write(jpeg, "grey.jpg", PatternJpeg(9, 7, 1, JCS_GRAYSCALE, false));
  Write(jpeg, "progressive.jpg", PatternJpeg(17, 9, 3, JCS_RGB, true));
  Write(jpeg, "cmyk.jpg", PatternJpeg(8, 8, 4, JCS_CMYK, false));

  const SmallModel model;
  const fs::path zip = root / "zip_open";
  // If BuildZip yields no value, the seed becomes a zero-length file and the run goes on.
  Write(zip, "bundle.zip",
        engine::BuildZip({{"scene.json", {'{', '}'}}, {"quad.glb", model.Glb()}, {"tex.png", engine::EncodePNG(Picture(2, 2))}})
            .value_or(std::vector<uint8_t>{}));
  Write(zip, "empty.zip", engine::BuildZip({}).value_or(std::vector<uint8_t>{}));

  const fs::path gltf = root / "gltf_load";
  Write(gltf, "quad.gltf", model.Gltf());
  Write(gltf, "quad.glb", model.Glb());
  return 0;
}
