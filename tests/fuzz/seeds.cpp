// Writes the starting corpus of each fuzz target: small valid files of the
// kinds the codecs read. Usage: fuzz_seeds <corpus folder>; files go to
// <folder>/<target>/seed-*, overwritten on every run.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <nlohmann/json.hpp>

#include "engine/data/image_codec.h"
#include "engine/data/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void Write(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / ("seed-" + name), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

engine::ImageData Picture(int width, int height) {
  engine::ImageData image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i)
    image.rgba.insert(image.rgba.end(), {uint8_t(i * 13), uint8_t(i * 7), uint8_t(i * 3), uint8_t(255 - i)});
  return image;
}

std::vector<uint8_t> SimplePng(int width, int height, png_uint_32 format, const std::vector<uint8_t>& pixels,
                               const std::vector<uint8_t>& colormap = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
  png_alloc_size_t size = 0;
  const void* map = colormap.empty() ? nullptr : colormap.data();
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, map)) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> LibjpegFile(int width, int height, int components, J_COLOR_SPACE space, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 50, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * components);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 9 + cinfo.next_scanline * 5);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// A skinned, morphing triangle pair with a textured material, as .gltf text
// and as .glb.
struct SmallModel {
  json doc = {{"asset", {{"version", "2.0"}}}};
  std::vector<uint8_t> bin;

  int View(const void* data, size_t size) {
    while (bin.size() % 4) bin.push_back(0);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", size}});
    bin.insert(bin.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return static_cast<int>(doc["bufferViews"].size()) - 1;
  }
  template <typename T>
  int Accessor(const std::vector<T>& v, const char* type, int components, int componentType) {
    doc["accessors"].push_back({{"bufferView", View(v.data(), v.size() * sizeof(T))},
                                {"componentType", componentType},
                                {"count", v.size() / components},
                                {"type", type}});
    return static_cast<int>(doc["accessors"].size()) - 1;
  }

  SmallModel() {
    const int pos = Accessor(std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3, 5126);
    const int nrm = Accessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3, 5126);
    const int uv = Accessor(std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2, 5126);
    const int idx = Accessor(std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, "SCALAR", 1, 5123);
    const int joints = Accessor(std::vector<uint8_t>{0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4, 5121);
    const int weights = Accessor(std::vector<float>{1, 0, 0, 0, .5f, .5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4, 5126);
    const int morph = Accessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3, 5126);
    std::vector<float> binds(32, 0.0f);
    for (int i = 0; i < 4; ++i) binds[i * 5] = binds[16 + i * 5] = 1.0f;
    const int ibm = Accessor(binds, "MAT4", 16, 5126);
    const std::vector<uint8_t> png = engine::EncodePNG(Picture(2, 2));
    const int image = View(png.data(), png.size());

    json primitive = {{"attributes",
                       {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                      {"indices", idx},
                      {"material", 0}};
    primitive["targets"] = json::array({json{{"POSITION", morph}}});
    doc["meshes"] = json::array({json{{"name", "Quad"}, {"primitives", json::array({primitive})},
                                      {"extras", {{"targetNames", json::array({"Bend"})}}}}});
    doc["nodes"] = json::array({json{{"name", "Root"}, {"children", json::array({1, 2})}, {"rotation", {0, 0, 0, 1}}},
                                json{{"name", "Bone"}, {"translation", {0, 1, 0}}},
                                json{{"name", "Quad"}, {"mesh", 0}, {"skin", 0}}});
    doc["skins"] = json::array({json{{"joints", json::array({0, 1})}, {"inverseBindMatrices", ibm}}});
    doc["materials"] = json::array({json{{"name", "Paint"},
                                         {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}},
                                         {"alphaMode", "BLEND"}}});
    doc["textures"] = json::array({json{{"source", 0}}});
    doc["images"] = json::array({json{{"bufferView", image}, {"mimeType", "image/png"}}});
    doc["scenes"] = json::array({json{{"nodes", json::array({0})}}});
    doc["scene"] = 0;
  }

  std::vector<uint8_t> Gltf() const {
    json d = doc;
    d["buffers"] = json::array({json{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}});
    const std::string text = d.dump();
    return {text.begin(), text.end()};
  }
  std::vector<uint8_t> Glb() const {
    json d = doc;
    d["buffers"] = json::array({json{{"byteLength", bin.size()}}});
    std::string text = d.dump();
    while (text.size() % 4) text += ' ';
    std::vector<uint8_t> body = bin;
    while (body.size() % 4) body.push_back(0);
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(0x46546C67);
    put(2);
    put(static_cast<uint32_t>(28 + text.size() + body.size()));
    put(static_cast<uint32_t>(text.size()));
    put(0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    put(static_cast<uint32_t>(body.size()));
    put(0x004E4942);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];

  const fs::path png = root / "png_decode";
  Write(png, "rgba.png", engine::EncodePNG(Picture(16, 8)));
  Write(png, "grey.png", SimplePng(3, 3, PNG_FORMAT_GRAY, {0, 50, 100, 150, 200, 250, 1, 2, 3}));
  Write(png, "grey-alpha.png", SimplePng(2, 1, PNG_FORMAT_GA, {10, 20, 30, 40}));
  Write(png, "palette.png",
        SimplePng(2, 2, PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, {0, 1, 1, 0}, {255, 0, 0, 255, 0, 0, 255, 100}));
  Write(png, "16bit.png", SimplePng(2, 1, PNG_FORMAT_LINEAR_Y, {0, 1, 255, 254}));

  const fs::path jpeg = root / "jpeg_decode";
  Write(jpeg, "rgb.jpg", engine::EncodeJPG(Picture(16, 16), 75));
  Write(jpeg, "grey.jpg", LibjpegFile(9, 7, 1, JCS_GRAYSCALE, false));
  Write(jpeg, "progressive.jpg", LibjpegFile(17, 9, 3, JCS_RGB, true));
  Write(jpeg, "cmyk.jpg", LibjpegFile(8, 8, 4, JCS_CMYK, false));

  const SmallModel model;
  const fs::path zip = root / "zip_open";
  Write(zip, "bundle.zip",
        engine::BuildZip({{"scene.json", {'{', '}'}}, {"quad.glb", model.Glb()}, {"tex.png", engine::EncodePNG(Picture(2, 2))}})
            .value_or(std::vector<uint8_t>{}));
  Write(zip, "empty.zip", engine::BuildZip({}).value_or(std::vector<uint8_t>{}));

  const fs::path gltf = root / "gltf_load";
  Write(gltf, "quad.gltf", model.Gltf());
  Write(gltf, "quad.glb", model.Glb());
  return 0;
}
