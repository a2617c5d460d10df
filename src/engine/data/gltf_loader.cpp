/*
 * Turns glTF data held in memory, either JSON text or a GLB container, into a GltfModel in the
 * engine's left-handed space. LoadGltf hands the bytes to LoadGltfInner, which checks size,
 * container and raw JSON, lets tinygltf parse them, and then runs a Converter over the parsed
 * model. A failing check returns false with a problem text, which LoadGltf logs once unless the
 * image step has logged already. The Converter's steps have a fixed order, since some read what
 * earlier ones stored in the output. A failed load leaves an empty model, while an unusable
 * animation channel is merely dropped.
 */
#include "engine/data/gltf_loader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

// tinygltf is compiled here, once, without its file system, image decoding
// and image writing: buffers come from memory only and images are decoded by
// image_codec.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <fstream>  // tinygltf's unused file writers need it even without its file system
#include <tiny_gltf.h>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kMaxJsonDepth = 64;
// Bounds on what one model may unpack to, whatever its accessors promise.
constexpr uint64_t kMaxModelVertices = uint64_t{1} << 21;
// The bound is on the product, so it limits mesh size and shape count together: 100,000 vertices
// with 83 shapes make 8,300,000 and pass, while 84 shapes make 8,400,000 and exceed the 8,388,608
// allowed.
constexpr uint64_t kMaxModelBlendShapeVertices = uint64_t{1} << 23;  // vertices times blend shapes
constexpr uint64_t kMaxModelIndices = uint64_t{1} << 24;
// A floor for the cap in ReadAccessor, so a model with tiny buffers may still declare a moderate
// number of zero-filled elements.
constexpr uint64_t kMinUnbackedBytes = uint64_t{1} << 20;  // for accessors without a buffer view

// Keeps names and values taken from the file from flooding a log line. The limit counts bytes and
// the dots come on top, so the default gives at most 83 bytes.
std::string Shorten(std::string text, size_t max = 80) {
  if (text.size() > max) text = text.substr(0, max) + "...";
  return text;
}

// Gives "node 3 'Arm'", or just "node 3" when the name is empty. The index is always included
// because glTF names are optional and may repeat.
std::string Named(const char* kind, size_t index, const std::string& name) {
  std::string text = std::string(kind) + " " + std::to_string(index);
  if (!name.empty()) text += " '" + Shorten(name) + "'";
  return text;
}

// Tests the range by subtraction because offset + length could wrap around. With offset 10, length
// 2^64 - 5 and size 100 the sum would wrap to 5 and seem to fit, whereas here the length is
// compared with 90 and refused.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// ------------------------------------------------------------ before tinygltf

// Checks what tinygltf itself trusts: nesting depth (it recurses through
// extras), that no buffer or image names an outside file, and that image
// buffer views lie inside their buffers (tinygltf hands them out unchecked).
// The integer reading mirrors tinygltf's, so both see the same values.
bool PreCheckJson(const char* text, size_t length, std::string& problem) {
  bool tooDeep = false;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(
        text, text + length,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          // The outermost value has depth 0, so a value inside 64 nested containers still passes
          // and one inside 65 does not. Once the flag is set the callback rejects what follows, so
          // the document stops growing.
          if (depth > kMaxJsonDepth) tooDeep = true;
          return !tooDeep;
        },
        true);
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    // The library's messages start with a bracketed identifier. The text after "] " is what a
    // reader of the log needs; without a bracket the whole message is kept.
    const size_t bracket = what.find("] ");
    problem = "bad JSON (" + (bracket == std::string::npos ? what : what.substr(bracket + 2)) + ")";
    return false;
  }
  // This must come before the document is looked at: after a rejection by the callback it is
  // incomplete and its shape means nothing.
  if (tooDeep) {
    problem = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  if (!doc.is_object()) return true;  // tinygltf reports it

  // Entries of an unexpected JSON type are passed over here, because this loop looks for nothing
  // but outside references.
  for (const char* section : {"buffers", "images"}) {
    const auto list = doc.find(section);
    if (list == doc.end() || !list->is_array()) continue;
    for (size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& item = (*list)[i];
      if (!item.is_object()) continue;
      const auto uri = item.find("uri");
      // An item without a uri is normal: a GLB's own buffer has none, nor has an image stored in a
      // buffer view.
      if (uri == item.end() || !uri->is_string()) continue;
      const std::string& value = uri->get_ref<const std::string&>();
      // A data: uri carries its content inline, so it needs no file. Something like
      // "textures/wall.png" falls through to the refusal.
      if (value.rfind("data:", 0) == 0) continue;
      problem = std::string(section[0] == 'b' ? "buffer " : "image ") + std::to_string(i) +
                " refers to the outside file '" + Shorten(value) +
                "'; models must embed their buffers and images (a bundle never reads other files)";
      return false;
    }
  }

  // Unsigned literals count as integers too, but 1.0 does not and gives no value. The cast to int
  // wraps, so 4294967297 is read as 1.
  auto asInt = [](const nlohmann::json& object, const char* key) -> std::optional<int> {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    return static_cast<int>(it->get<int64_t>());
  };
  // A negative or fractional number gives no value. For a length that means the image is passed
  // over below; for an offset it means 0.
  auto asUnsigned = [](const nlohmann::json& object, const char* key) -> std::optional<uint64_t> {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<uint64_t>();
  };
  const auto images = doc.find("images");
  const auto views = doc.find("bufferViews");
  const auto buffers = doc.find("buffers");
  // An image can reach past a buffer here only through a view, so without all three lists there is
  // nothing left to compare.
  if (images == doc.end() || !images->is_array() || views == doc.end() || !views->is_array() ||
      buffers == doc.end() || !buffers->is_array())
    return true;
  for (size_t i = 0; i < images->size(); ++i) {
    const nlohmann::json& image = (*images)[i];
    if (!image.is_object()) continue;
    const std::optional<int> viewIndex = asInt(image, "bufferView");
    // An index that names no view leaves no range to measure, so the image is passed over. The
    // same goes for the buffer index below.
    if (!viewIndex || *viewIndex < 0 || static_cast<size_t>(*viewIndex) >= views->size()) continue;
    const nlohmann::json& view = (*views)[static_cast<size_t>(*viewIndex)];
    if (!view.is_object()) continue;
    const std::optional<int> bufferIndex = asInt(view, "buffer");
    if (!bufferIndex || *bufferIndex < 0 || static_cast<size_t>(*bufferIndex) >= buffers->size()) continue;
    const nlohmann::json& buffer = (*buffers)[static_cast<size_t>(*bufferIndex)];
    if (!buffer.is_object()) continue;
    const std::optional<uint64_t> viewLength = asUnsigned(view, "byteLength");
    const std::optional<uint64_t> bufferLength = asUnsigned(buffer, "byteLength");
    if (!viewLength || !bufferLength) continue;
    // glTF takes a missing byteOffset as 0. For example, a view at offset 900 with length 200 in a
    // buffer of 1000 is refused, as just 100 bytes remain there.
    const uint64_t viewOffset = asUnsigned(view, "byteOffset").value_or(0);
    // The buffer's size is the one declared in the JSON, since no buffer has been decoded yet.
    // ViewBytes later repeats the test against the real data.
    if (!Fits(viewOffset, *viewLength, *bufferLength)) {
      problem = "image " + std::to_string(i) + ": buffer view " + std::to_string(*viewIndex) +
                " reaches past the end of buffer " + std::to_string(*bufferIndex);
      return false;
    }
  }
  return true;
}

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the
// machine matters: 02 00 00 00 gives 2. The caller must make sure that four bytes are there.
uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Checks the GLB container and finds its JSON chunk.
bool CheckGlb(std::span<const uint8_t> bytes, const char*& json, size_t& jsonLength, std::string& problem) {
  // A GLB starts with 12 bytes of header (magic, version, total length), followed by the 8-byte
  // header of its first chunk (length, type). The magic is not tested here because LoadGltfInner
  // calls this just for data that starts with it.
  if (bytes.size() < 20) {
    problem = "truncated GLB data (" + std::to_string(bytes.size()) + " bytes, shorter than its header)";
    return false;
  }
  const uint32_t version = ReadLe32(bytes.data() + 4);
  const uint32_t total = ReadLe32(bytes.data() + 8);
  const uint32_t chunkLength = ReadLe32(bytes.data() + 12);
  const uint32_t chunkType = ReadLe32(bytes.data() + 16);
  if (version != 2) {
    problem = "GLB version " + std::to_string(version) + " is not supported (only 2)";
    return false;
  }
  // Only a total larger than the data is an error. Extra bytes after the stated end are tolerated,
  // and the chunk test below measures against the stated total.
  if (total > bytes.size()) {
    problem = "truncated GLB data (the header says " + std::to_string(total) + " bytes, the file has " +
              std::to_string(bytes.size()) + ")";
    return false;
  }
  // The type is the ASCII text JSON read as a little-endian number; the format requires this chunk
  // to come first.
  if (chunkType != 0x4E4F534Au) {
    problem = "the first GLB chunk is not JSON";
    return false;
  }
  // The sum is done in 64 bits: a chunk length of 0xFFFFFFF0 plus 20 would wrap to 4 in 32 bits
  // and pass.
  if (uint64_t{chunkLength} + 20 > total) {
    problem = "truncated GLB data (the JSON chunk runs past the end)";
    return false;
  }
  // The result points into the caller's bytes without a copy, so it is valid just as long as they
  // are.
  json = reinterpret_cast<const char*>(bytes.data() + 20);
  jsonLength = chunkLength;
  return true;
}

// ------------------------------------------------------------ tinygltf glue

bool RefuseExists(const std::string&, void*) { return false; }
// tinygltf asks this hook to expand a path. Returning it unchanged means that no home directory or
// environment variable is substituted.
std::string KeepPath(const std::string& path, void*) { return path; }
// PreCheckJson already turns down outside references, so this is a second stop should tinygltf
// still ask for a file. The message ends up in the error text that LoadGltfInner reports.
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err = "outside file '" + path + "' refused";
  return false;
}
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "writing refused";
  return false;
}

// Keeps each image's encoded bytes for image_codec.
bool StoreImageBytes(tinygltf::Image*, const int index, std::string*, std::string*, int, int, const unsigned char* data,
                     int size, void* user) {
  // The user pointer is the vector that LoadGltfInner registers together with this callback.
  auto* store = static_cast<std::vector<std::vector<uint8_t>>*>(user);
  if (index < 0 || size < 0) return false;
  // Grows the list up to this index, leaving empty entries for images that have not delivered
  // bytes. Converter::Images reports an entry that is still empty as an image without data.
  if (store->size() <= static_cast<size_t>(index)) store->resize(static_cast<size_t>(index) + 1);
  (*store)[static_cast<size_t>(index)].assign(data, data + size);
  // Tells tinygltf that the image is loaded although nothing has been decoded; width, height and
  // pixels come later from DecodeImage.
  return true;
}

// tinygltf may put several messages on separate lines. They are joined into one log line of at
// most 300 bytes plus dots, and an empty text is replaced so that the message still says
// something.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? std::string("unknown error") : Shorten(text, 300);
}

// ------------------------------------------------------------ conversion

// Our engine is left-handed with z forward, glTF right-handed with +z toward
// the viewer: mirror z.
glm::vec3 MirrorZ(glm::vec3 v) { return {v.x, v.y, -v.z}; }

// Computes S * M * S with S = diag(1, 1, -1, 1), the same transform expressed in mirrored
// coordinates. Entries with exactly one of row and column equal to z change sign; at [2][2] the
// two negations cancel. A translation of (1, 2, 3) thus becomes (1, 2, -3).
glm::mat4 MirrorZ(const glm::mat4& m) {
  glm::mat4 r = m;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      if ((c == 2) != (row == 2)) r[c][row] = -r[c][row];
  return r;
}

// Reads the translation from the last column, the scale from the lengths of the first three and
// the rotation from their directions. It presumes perpendicular axes: shear has no place in the
// three results and can't be rebuilt from them.
void Decompose(const glm::mat4& m, glm::vec3& translation, glm::quat& rotation, glm::vec3& scale) {
  translation = glm::vec3(m[3]);
  glm::vec3 axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
  scale = {glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])};
  // A negative determinant means the matrix mirrors, which no rotation can express, so x takes the
  // sign. Which axis was mirrored originally is not recoverable: diag(1, -1, 1) becomes scale (-1,
  // 1, 1) with a half turn about z, which is the same transform.
  if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0.0f) scale.x = -scale.x;
  // Stays the identity when an axis has practically no length or is not finite, because the
  // division below would then give no usable direction.
  rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  constexpr float kTiny = 1e-12f;
  if (std::abs(scale.x) > kTiny && std::abs(scale.y) > kTiny && std::abs(scale.z) > kTiny &&
      std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z)) {
    // Dividing by the signed scale makes this a pure rotation with determinant +1, which quat_cast
    // requires.
    const glm::mat3 pure(axes[0] / scale.x, axes[1] / scale.y, axes[2] / scale.z);
    rotation = glm::normalize(glm::quat_cast(pure));
  }
}

// Unknown types give 0, here and in ComponentCount. ReadAccessor compares both types with its
// Expect before it divides by the element size, so a 0 does not reach that division.
int ComponentSize(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

int ComponentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
  }
}

// Reads one number from an address that may be unaligned, hence the memcpy. A double holds 32-bit
// integers and floats exactly, so vertex indices pass through unharmed. Normalized integers become
// fractions: an unsigned byte of 51 gives 51 / 255 = 0.2.
double ReadComponent(const uint8_t* p, int componentType, bool normalized) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      int8_t v;
      std::memcpy(&v, p, 1);
      // The signed range has one more step below zero than above: -128 / 127 is about -1.008, so
      // it is clamped to -1. The 16-bit case does the same for -32768.
      return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0 : p[0];
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return normalized ? v / 4294967295.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: return 0.0;
  }
}

// An accessor's elements, unpacked (sparse substitutions applied) into doubles.
struct Values {
  size_t count = 0;
  int components = 0;
  int componentType = 0;
  int type = 0;
  std::vector<double> v;
  // Elements lie one after another without gaps. With 3 components, at(2, 1) reads v[7]. Neither
  // index is checked, so callers stay below count and components.
  double at(size_t i, int c) const { return v[i * static_cast<size_t>(components) + static_cast<size_t>(c)]; }
};

// What an attribute may hold: its element type and component types.
// Unused slots hold 0, which is no valid type.
struct Expect {
  std::array<int, 2> types;
  std::array<int, 3> componentTypes;
  bool asNormalized;  // integer components read as normalized fractions
};

constexpr int kF = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr int kUB = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
constexpr int kUS = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
constexpr int kUI = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
constexpr int kB = TINYGLTF_COMPONENT_TYPE_BYTE;
constexpr int kS = TINYGLTF_COMPONENT_TYPE_SHORT;

// Converts one parsed model. It keeps references to the model and the image bytes and a view of
// the source name, so these must outlive it. The blend-shape total builds up over the meshes and
// is not reset, so an object serves for one Run.
class Converter {
 public:
  Converter(const tinygltf::Model& model, std::string_view sourceName,
            const std::vector<std::vector<uint8_t>>& imageBytes)
      : m_(model), source_(sourceName), imageBytes_(imageBytes) {
    // The sum is the yardstick for accessors without a buffer view: they may not claim much more
    // data than the model really brings.
    for (const tinygltf::Buffer& b : m_.buffers) bufferBytes_ += b.data.size();
  }

  // False with `problem` set, or with the error already logged (images).
  bool Run(GltfModel& out) {
    // Evaluation stops at the first failing step, whose message stays in `problem`. Skins must
    // precede Meshes, which copies bind poses from out.skins, and Nodes must precede Roots, which
    // tests the parent links in out.nodes. The other steps depend on the parsed model alone.
    return Images(out) && Materials(out) && Nodes(out) && Skins(out) && Meshes(out) && Roots(out) && Animations(out);
  }

  std::string problem;
  // Set when DecodeImage fails. `problem` is then empty, and LoadGltf uses this flag to avoid
  // logging a second, blank message.
  bool logged = false;

 private:
  // Returns false so that a check can end with "return Fail(...)". A later call replaces the text,
  // which lets ReadAccessor wrap a message from ViewBytes in the accessor's name.
  bool Fail(std::string text) {
    problem = std::move(text);
    return false;
  }

  // Resolves a view to its bytes inside the model's buffer. The pointer is borrowed, and a stride
  // of 0 is handed on as it is, meaning tightly packed elements. The outputs are set just on
  // success.
  bool ViewBytes(int viewIndex, const uint8_t*& data, size_t& length, size_t& stride) {
    if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= m_.bufferViews.size())
      return Fail("buffer view " + std::to_string(viewIndex) + " does not exist");
    const tinygltf::BufferView& view = m_.bufferViews[static_cast<size_t>(viewIndex)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m_.buffers.size())
      return Fail("buffer view " + std::to_string(viewIndex) + " names buffer " + std::to_string(view.buffer) +
                  ", which does not exist");
    const std::vector<unsigned char>& buffer = m_.buffers[static_cast<size_t>(view.buffer)].data;
    // Compares with the bytes actually decoded rather than the length declared in the JSON.
    if (!Fits(view.byteOffset, view.byteLength, buffer.size()))
      return Fail("buffer view " + std::to_string(viewIndex) + " reaches past the end of buffer " +
                  std::to_string(view.buffer));
    data = buffer.data() + view.byteOffset;
    length = view.byteLength;
    stride = view.byteStride;
    return true;
  }

  bool ReadAccessor(int index, const Expect& expect, const std::string& what, Values& out) {
    const std::string name = what + " (accessor " + std::to_string(index) + ")";
    if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size()) return Fail(name + " does not exist");
    const tinygltf::Accessor& a = m_.accessors[static_cast<size_t>(index)];
    // The tests for 0 are needed because unused slots of an Expect hold 0, and a missing type
    // would otherwise match them.
    if (a.type == 0 || a.componentType == 0 ||
        std::find(expect.types.begin(), expect.types.end(), a.type) == expect.types.end() ||
        std::find(expect.componentTypes.begin(), expect.componentTypes.end(), a.componentType) ==
            expect.componentTypes.end())
      return Fail(name + " has an element or component type this attribute cannot hold");
    const int componentSize = ComponentSize(a.componentType);
    const int components = ComponentCount(a.type);
    const uint64_t elementSize = static_cast<uint64_t>(componentSize) * static_cast<uint64_t>(components);
    // An attribute can demand fractions even if the accessor lacks the flag, as texture
    // coordinates and colours do. Float components are unaffected either way.
    const bool normalized = expect.asNormalized || a.normalized;
    // Callers reuse one Values for several attributes, so what an earlier read left behind is
    // dropped first.
    out = Values{};
    out.count = a.count;
    out.components = components;
    out.componentType = a.componentType;
    out.type = a.type;

    if (a.bufferView >= 0) {
      const uint8_t* data = nullptr;
      size_t length = 0, stride = 0;
      if (!ViewBytes(a.bufferView, data, length, stride)) return Fail(name + ": " + problem);
      // Tightly packed means that the next element starts where the last one ends, so a VEC3 of
      // floats advances by 12 bytes.
      if (stride == 0) stride = elementSize;
      if (stride < elementSize) return Fail(name + " has a byte stride smaller than its elements");
      // The last element needs its own bytes but not a full stride. With length 100, offset 4,
      // element size 12 and stride 16, (100 - 4 - 12) / 16 = 5, so count - 1 may be 5: the sixth
      // element ends at byte 96 and a seventh would end at 112. Dividing instead of multiplying
      // keeps a huge count from overflowing.
      if (a.count > 0 && (a.byteOffset > length || length - a.byteOffset < elementSize ||
                          (a.count - 1) > (length - a.byteOffset - elementSize) / stride))
        return Fail(name + " holds " + std::to_string(a.count) + " elements, more than its buffer view has room for");
      // The allocation follows the room test, so a count without data behind it doesn't get this
      // far.
      out.v.resize(a.count * static_cast<size_t>(components));
      for (size_t i = 0; i < a.count; ++i) {
        const uint8_t* p = data + a.byteOffset + i * stride;
        for (int c = 0; c < components; ++c)
          out.v[i * components + c] = ReadComponent(p + c * componentSize, a.componentType, normalized);
      }
    } else {
      // glTF allows an accessor without a buffer view; its elements start as zeros and are usually
      // filled by sparse values. No bytes back the count, so it is capped: with small buffers the
      // floor of 1,048,576 bytes admits 87,381 float VEC3 elements.
      const uint64_t cap = std::max<uint64_t>(bufferBytes_, kMinUnbackedBytes);
      if (a.count > cap / elementSize)
        return Fail(name + " declares " + std::to_string(a.count) + " elements with no data behind them");
      out.v.assign(a.count * static_cast<size_t>(components), 0.0);
    }

    if (a.sparse.isSparse) {
      // Sparse data overwrites selected elements of what was read or zeroed above. An index list
      // containing 2 replaces the third element, for a VEC3 the numbers v[6] to v[8]. If an index
      // repeats, the later value stays.
      const auto& s = a.sparse;
      if (s.count < 0 || static_cast<size_t>(s.count) > a.count)
        return Fail(name + " has " + std::to_string(s.count) + " sparse values for " + std::to_string(a.count) +
                    " elements");
      // An unsupported type may give 0 or a wrong size here, but the test that follows returns
      // before the size is used.
      const int indexSize = ComponentSize(s.indices.componentType);
      if (s.indices.componentType != kUB && s.indices.componentType != kUS && s.indices.componentType != kUI)
        return Fail(name + " has sparse indices of a type other than unsigned integers");
      const uint8_t* indexData = nullptr;
      const uint8_t* valueData = nullptr;
      // Both sparse arrays are read as tightly packed, so the strides of their views are fetched
      // and ignored.
      size_t indexLength = 0, valueLength = 0, unusedStride = 0;
      if (!ViewBytes(s.indices.bufferView, indexData, indexLength, unusedStride) ||
          !ViewBytes(s.values.bufferView, valueData, valueLength, unusedStride))
        return Fail(name + " sparse data: " + problem);
      const uint64_t count = static_cast<uint64_t>(s.count);
      // The offsets are signed in tinygltf, so negative ones are sorted out before the casts. The
      // products can't overflow: the count comes from an int and an element has at most 64 bytes.
      if (s.indices.byteOffset < 0 || s.values.byteOffset < 0 ||
          !Fits(static_cast<uint64_t>(s.indices.byteOffset), count * indexSize, indexLength) ||
          !Fits(static_cast<uint64_t>(s.values.byteOffset), count * elementSize, valueLength))
        return Fail(name + " sparse data reaches past the end of its buffer views");
      indexData += s.indices.byteOffset;
      valueData += s.values.byteOffset;
      for (uint64_t k = 0; k < count; ++k) {
        const double target = ReadComponent(indexData + k * indexSize, s.indices.componentType, false);
        // The comparison includes equality because index a.count is already one past the last
        // element.
        if (target >= static_cast<double>(a.count))
          return Fail(name + " has a sparse index past its " + std::to_string(a.count) + " elements");
        const size_t element = static_cast<size_t>(target);
        for (int c = 0; c < components; ++c)
          out.v[element * components + c] =
              ReadComponent(valueData + k * elementSize + c * componentSize, a.componentType, normalized);
      }
    }
    return true;
  }

  // ---------------------------------------------------------- images

  bool Images(GltfModel& out) {
    // Adds up over the whole model, so many images that are acceptable one by one can still be
    // refused together. The sum is tested after each decoding, before the image is kept.
    uint64_t pixels = 0;
    for (size_t i = 0; i < m_.images.size(); ++i) {
      const tinygltf::Image& image = m_.images[i];
      const std::string name = std::string(source_) + ": " + Named("image", i, image.name);
      // The list can be shorter than the model's images or have gaps, because StoreImageBytes
      // fills it just for images that delivered data.
      if (i >= imageBytes_.size() || imageBytes_[i].empty()) return Fail(Named("image", i, image.name) + " has no data");
      GltfImage decoded;
      decoded.name = image.name;
      // The full name goes along so that the decoder's own message can tell which model and image
      // it is about.
      if (!DecodeImage(imageBytes_[i], decoded.image, name)) {
        logged = true;
        return false;
      }
      pixels += static_cast<uint64_t>(decoded.image.width) * static_cast<uint64_t>(decoded.image.height);
      if (pixels > static_cast<uint64_t>(kMaxImagePixels))
        return Fail("the images hold more than " + std::to_string(kMaxImagePixels) + " pixels together");
      out.images.push_back(std::move(decoded));
    }
    return true;
  }

  // ---------------------------------------------------------- materials

  bool Materials(GltfModel& out) {
    for (size_t i = 0; i < m_.materials.size(); ++i) {
      const tinygltf::Material& src = m_.materials[i];
      const std::string where = Named("material", i, src.name);
      GltfMaterial mat;
      mat.name = src.name;
      const std::vector<double>& factor = src.pbrMetallicRoughness.baseColorFactor;
      if (factor.size() != 4) return Fail(where + " has a base colour factor of " + std::to_string(factor.size()) + " numbers, not 4");
      mat.baseColorFactor = glm::vec4(factor[0], factor[1], factor[2], factor[3]);
      const tinygltf::TextureInfo& info = src.pbrMetallicRoughness.baseColorTexture;
      if (info.index >= 0) {
        if (static_cast<size_t>(info.index) >= m_.textures.size())
          return Fail(where + " uses texture " + std::to_string(info.index) + ", which does not exist");
        // glTF leads from a material through a texture to an image. The result keeps the image
        // number alone, so sampler settings such as wrapping are not carried over.
        const int image = m_.textures[static_cast<size_t>(info.index)].source;
        if (image >= 0 && static_cast<size_t>(image) >= m_.images.size())
          return Fail(where + ": texture " + std::to_string(info.index) + " shows image " + std::to_string(image) +
                      ", which does not exist");
        // A texture without a source image is accepted and leaves the material untextured.
        mat.baseColorTexture = image < 0 ? -1 : image;
        // ReadPrimitive reads TEXCOORD_0 and TEXCOORD_1 and no further sets, so a material that
        // asks for another would have no coordinates to use.
        if (info.texCoord != 0 && info.texCoord != 1)
          return Fail(where + " uses texture coordinate set " + std::to_string(info.texCoord) + " (only 0 and 1 exist)");
        mat.baseColorTexCoord = info.texCoord;
      } else if (info.index < -1) {
        return Fail(where + " uses texture " + std::to_string(info.index) + ", which does not exist");
      }
      if (src.alphaMode == "OPAQUE") mat.alphaMode = GltfAlphaMode::Opaque;
      else if (src.alphaMode == "MASK") mat.alphaMode = GltfAlphaMode::Mask;
      else if (src.alphaMode == "BLEND") mat.alphaMode = GltfAlphaMode::Blend;
      else return Fail(where + " has the unknown alpha mode '" + Shorten(src.alphaMode) + "'");
      // The cutoff is stored for each alpha mode, although in glTF it has a meaning for MASK
      // alone.
      mat.alphaCutoff = static_cast<float>(src.alphaCutoff);
      mat.doubleSided = src.doubleSided;
      out.materials.push_back(std::move(mat));
    }
    return true;
  }

  // ---------------------------------------------------------- nodes

  bool Nodes(GltfModel& out) {
    const size_t n = m_.nodes.size();
    // All entries must exist before the loop, because a child may have a higher index than its
    // parent and gets its parent link before its own turn. It also keeps the `node` reference
    // valid, since the vector doesn't grow again.
    out.nodes.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const tinygltf::Node& src = m_.nodes[i];
      GltfNode& node = out.nodes[i];
      const std::string where = Named("node", i, src.name);
      node.name = src.name;
      // -1 stands for no mesh or no skin. After these two tests the numbers can be used as
      // indices, as Meshes does with the skin.
      if (src.mesh < -1 || (src.mesh >= 0 && static_cast<size_t>(src.mesh) >= m_.meshes.size()))
        return Fail(where + " uses mesh " + std::to_string(src.mesh) + ", which does not exist");
      if (src.skin < -1 || (src.skin >= 0 && static_cast<size_t>(src.skin) >= m_.skins.size()))
        return Fail(where + " uses skin " + std::to_string(src.skin) + ", which does not exist");
      node.mesh = src.mesh;
      node.skin = src.skin;
      // A matrix takes precedence over separate translation, rotation and scale. It is stored
      // column by column, so the translation sits in numbers 12 to 14.
      if (!src.matrix.empty()) {
        if (src.matrix.size() != 16) return Fail(where + " has a matrix of " + std::to_string(src.matrix.size()) + " numbers");
        glm::mat4 m(1.0f);
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(src.matrix[static_cast<size_t>(c * 4 + r)]);
        // Mirroring comes first, so all three parts come out in engine space and need no further
        // sign changes.
        Decompose(MirrorZ(m), node.translation, node.rotation, node.scale);
      } else {
        // Parts that the file leaves out keep the defaults of GltfNode.
        if (!src.translation.empty()) {
          if (src.translation.size() != 3) return Fail(where + " has a translation of " + std::to_string(src.translation.size()) + " numbers");
          node.translation = MirrorZ(glm::vec3(src.translation[0], src.translation[1], src.translation[2]));
        }
        if (!src.rotation.empty()) {
          if (src.rotation.size() != 4) return Fail(where + " has a rotation of " + std::to_string(src.rotation.size()) + " numbers");
          // Mirroring z turns the rotation axis (x, y, z) into (-x, -y, z).
          const glm::quat q(static_cast<float>(src.rotation[3]), static_cast<float>(-src.rotation[0]),
                            static_cast<float>(-src.rotation[1]), static_cast<float>(src.rotation[2]));
          // Brings the quaternion to length 1. One of length zero or with a non-finite length has
          // no direction to keep and becomes the identity.
          const float length = glm::length(q);
          node.rotation = length > 0.0f && std::isfinite(length) ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        }
        if (!src.scale.empty()) {
          if (src.scale.size() != 3) return Fail(where + " has a scale of " + std::to_string(src.scale.size()) + " numbers");
          // Scale is not mirrored: stretching along z is the same whichever way the axis points.
          node.scale = glm::vec3(src.scale[0], src.scale[1], src.scale[2]);
        }
      }
      for (int child : src.children) {
        if (child < 0 || static_cast<size_t>(child) >= n)
          return Fail(where + " has child " + std::to_string(child) + ", which does not exist");
        // Refuses a node that is its own child, is claimed by a second parent or is listed twice
        // by the same one. The loop search below relies on there being at most one parent.
        if (static_cast<size_t>(child) == i || out.nodes[static_cast<size_t>(child)].parent != -1)
          return Fail("node " + std::to_string(child) + " has more than one parent");
        out.nodes[static_cast<size_t>(child)].parent = static_cast<int>(i);
        node.children.push_back(child);
      }
    }
    // With one parent each, a loop is a walk up that never reaches a root.
    std::vector<size_t> walk(n, 0);  // 0: not yet seen; otherwise the walk that reached the node
    // Each walk climbs from its start and marks nodes with start + 1, because 0 means unseen.
    // Meeting its own mark proves a loop: with parents 0 to 1, 1 to 2 and 2 to 0, the first walk
    // marks three nodes with 1 and finds that mark again at node 0. Another mark belongs to an
    // earlier walk that ended well, so climbing stops there and the total work stays linear.
    for (size_t start = 0; start < n; ++start) {
      for (size_t at = start;;) {
        if (walk[at] == start + 1) return Fail("the node tree has a loop through node " + std::to_string(at));
        if (walk[at] != 0) break;
        walk[at] = start + 1;
        if (out.nodes[at].parent < 0) break;
        at = static_cast<size_t>(out.nodes[at].parent);
      }
    }
    return true;
  }

  bool Roots(GltfModel& out) {
    int scene = m_.defaultScene;
    // Without a default scene the first one is used. Nodes outside the chosen scene stay in
    // out.nodes, where skins and animations can refer to them, but are not reached from the roots.
    if (scene < 0 && !m_.scenes.empty()) scene = 0;
    if (scene >= 0 && static_cast<size_t>(scene) >= m_.scenes.size())
      return Fail("the default scene " + std::to_string(scene) + " does not exist");
    if (scene < 0) {
      // A model without scenes shows its whole node forest.
      for (size_t i = 0; i < out.nodes.size(); ++i)
        if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
      return true;
    }
    std::vector<bool> listed(out.nodes.size(), false);
    for (int root : m_.scenes[static_cast<size_t>(scene)].nodes) {
      if (root < 0 || static_cast<size_t>(root) >= out.nodes.size())
        return Fail("scene " + std::to_string(scene) + " lists node " + std::to_string(root) + ", which does not exist");
      // A listed node that has a parent, or is listed twice, would appear twice in the hierarchy
      // built from the roots.
      if (out.nodes[static_cast<size_t>(root)].parent >= 0 || listed[static_cast<size_t>(root)])
        return Fail("scene " + std::to_string(scene) + " lists node " + std::to_string(root) + ", which is not a single root");
      listed[static_cast<size_t>(root)] = true;
      out.roots.push_back(root);
    }
    return true;
  }

  // ---------------------------------------------------------- skins

  bool Skins(GltfModel& out) {
    for (size_t i = 0; i < m_.skins.size(); ++i) {
      const tinygltf::Skin& src = m_.skins[i];
      const std::string where = Named("skin", i, src.name);
      GltfSkin skin;
      skin.name = src.name;
      // Order matters: the joint numbers in vertex data are positions in this list, not node
      // indices, and bindPoses runs parallel to it.
      for (int joint : src.joints) {
        if (joint < 0 || static_cast<size_t>(joint) >= m_.nodes.size())
          return Fail(where + " uses joint node " + std::to_string(joint) + ", which does not exist");
        skin.joints.push_back(joint);
      }
      if (src.skeleton < -1 || (src.skeleton >= 0 && static_cast<size_t>(src.skeleton) >= m_.nodes.size()))
        return Fail(where + " names skeleton node " + std::to_string(src.skeleton) + ", which does not exist");
      skin.skeleton = src.skeleton;
      if (src.inverseBindMatrices >= 0) {
        Values v;
        if (!ReadAccessor(src.inverseBindMatrices, {{TINYGLTF_TYPE_MAT4}, {kF}, false}, where + " inverse bind matrices", v))
          return false;
        // Surplus matrices are accepted and ignored, but a shortage would leave joints without a
        // bind pose.
        if (v.count < skin.joints.size())
          return Fail(where + " has " + std::to_string(v.count) + " inverse bind matrices for " +
                      std::to_string(skin.joints.size()) + " joints");
        for (size_t j = 0; j < skin.joints.size(); ++j) {
          glm::mat4 m;
          for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(v.at(j, c * 4 + r));
          // The matrices map from the mesh's space to the joint's. Both spaces are mirrored, so
          // the matrix form of MirrorZ applies.
          skin.bindPoses.push_back(MirrorZ(m));
        }
      } else {
        // glTF defines missing inverse bind matrices as identities, and a mirrored identity is
        // still the identity.
        skin.bindPoses.assign(skin.joints.size(), glm::mat4(1.0f));
      }
      out.skins.push_back(std::move(skin));
    }
    return true;
  }

  // ---------------------------------------------------------- meshes

  struct Target {
    std::vector<glm::vec3> positions, normals, tangents;
  };
  // One primitive unpacked and already mirrored. An attribute vector is either empty, meaning
  // absent, or has vertexCount entries, and Meshes tells the cases apart by that. The triangles
  // index this primitive's own vertices, from 0.
  struct Primitive {
    size_t vertexCount = 0;
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec4> tangents, colors;
    std::vector<glm::vec2> uv0, uv1;
    std::vector<BoneWeight> bones;
    std::vector<uint32_t> triangles;
    std::vector<Target> targets;
  };

  // Reads an optional attribute with one element per vertex.
  bool Attribute(const std::map<std::string, int>& attributes, const char* key, const Expect& expect,
                 size_t vertexCount, const std::string& where, Values& v, bool& present) {
    const auto it = attributes.find(key);
    present = it != attributes.end();
    // Absence is a success with `present` false. In that case v still holds whatever was read
    // before, so callers must look at `present` first.
    if (!present) return true;
    if (!ReadAccessor(it->second, expect, where + " " + key, v)) return false;
    // Attributes are parallel arrays indexed by vertex, so a different length would pair values
    // with the wrong vertices or run out.
    if (v.count != vertexCount)
      return Fail(where + " " + key + " has " + std::to_string(v.count) + " elements for " +
                  std::to_string(vertexCount) + " vertices");
    return true;
  }

  static std::vector<glm::vec3> Vec3s(const Values& v, bool mirror) {
    std::vector<glm::vec3> out(v.count);
    for (size_t i = 0; i < v.count; ++i) {
      out[i] = glm::vec3(v.at(i, 0), v.at(i, 1), v.at(i, 2));
      if (mirror) out[i] = MirrorZ(out[i]);
    }
    return out;
  }

  // glTF counts v downwards from the top edge of the image, so it is reversed: 0.25 becomes 0.75.
  // Values outside 0 to 1 are not clamped, which keeps repeated textures working.
  static std::vector<glm::vec2> Uvs(const Values& v) {
    std::vector<glm::vec2> out(v.count);
    for (size_t i = 0; i < v.count; ++i) out[i] = glm::vec2(v.at(i, 0), 1.0 - v.at(i, 1));  // row 0 at the bottom
    return out;
  }

  bool ReadPrimitive(const tinygltf::Primitive& src, const std::string& where, Primitive& p) {
    const int mode = src.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP && mode != TINYGLTF_MODE_TRIANGLE_FAN)
      return Fail(where + " has drawing mode " + std::to_string(mode) + "; only triangles, strips and fans are supported");
    const auto position = src.attributes.find("POSITION");
    if (position == src.attributes.end()) return Fail(where + " has no POSITION attribute");
    Values v;
    if (!ReadAccessor(position->second, {{TINYGLTF_TYPE_VEC3}, {kF}, false}, where + " POSITION", v)) return false;
    // The position count sets the number of vertices that the remaining attributes and blend-shape
    // deltas are checked against.
    p.vertexCount = v.count;
    p.positions = Vec3s(v, true);
    const size_t n = p.vertexCount;
    bool present = false;

    if (!Attribute(src.attributes, "NORMAL", {{TINYGLTF_TYPE_VEC3}, {kF}, false}, n, where, v, present)) return false;
    if (present) p.normals = Vec3s(v, true);
    if (!Attribute(src.attributes, "TANGENT", {{TINYGLTF_TYPE_VEC4}, {kF}, false}, n, where, v, present)) return false;
    if (present) {
      p.tangents.resize(n);
      // Mirroring flips the bitangent too, hence the negated sign in w.
      for (size_t i = 0; i < n; ++i) p.tangents[i] = glm::vec4(v.at(i, 0), v.at(i, 1), -v.at(i, 2), -v.at(i, 3));
    }
    // Bytes and shorts are read as fractions even when the accessor doesn't say so, since whole
    // numbers up to 255 or 65535 would make no sense as coordinates.
    const Expect uvExpect{{TINYGLTF_TYPE_VEC2}, {kF, kUB, kUS}, true};
    if (!Attribute(src.attributes, "TEXCOORD_0", uvExpect, n, where, v, present)) return false;
    if (present) p.uv0 = Uvs(v);
    if (!Attribute(src.attributes, "TEXCOORD_1", uvExpect, n, where, v, present)) return false;
    if (present) p.uv1 = Uvs(v);
    if (!Attribute(src.attributes, "COLOR_0", {{TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, {kF, kUB, kUS}, true}, n, where,
                   v, present))
      return false;
    // Colours may come without alpha; such vertices are made opaque with an alpha of 1.
    if (present) {
      p.colors.resize(n);
      for (size_t i = 0; i < n; ++i)
        p.colors[i] = glm::vec4(v.at(i, 0), v.at(i, 1), v.at(i, 2), v.components == 4 ? v.at(i, 3) : 1.0);
    }
    // Weights need a Values of their own because the joints in v are still needed when both are
    // combined.
    Values weights;
    bool hasJoints = false, hasWeights = false;
    if (!Attribute(src.attributes, "JOINTS_0", {{TINYGLTF_TYPE_VEC4}, {kUB, kUS}, false}, n, where, v, hasJoints) ||
        !Attribute(src.attributes, "WEIGHTS_0", {{TINYGLTF_TYPE_VEC4}, {kF, kUB, kUS}, true}, n, where, weights,
                   hasWeights))
      return false;
    // Joint numbers without weights, or weights without joints, can't be turned into a BoneWeight.
    if (hasJoints != hasWeights) return Fail(where + " has only one of JOINTS_0 and WEIGHTS_0");
    if (hasJoints) {
      // Takes the first set of four influences per vertex. The weights are stored as read, without
      // scaling them to a sum of 1.
      p.bones.resize(n);
      for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) {
          p.bones[i].boneIndex[static_cast<size_t>(k)] = static_cast<int>(v.at(i, k));
          p.bones[i].weight[static_cast<size_t>(k)] = static_cast<float>(weights.at(i, k));
        }
    }

    // The sequence of vertices to draw. Indexed and unindexed primitives both fill it, so the
    // triangle code below needs no second version.
    std::vector<uint32_t> order;
    if (src.indices >= 0) {
      if (!ReadAccessor(src.indices, {{TINYGLTF_TYPE_SCALAR}, {kUB, kUS, kUI}, false}, where + " indices", v)) return false;
      order.resize(v.count);
      for (size_t i = 0; i < v.count; ++i) {
        const double index = v.at(i, 0);
        // Must hold before Meshes adds the offset of the primitive: an index past the end would
        // then silently point at a vertex of the next primitive.
        if (index >= static_cast<double>(n))
          return Fail(where + " uses vertex " + std::to_string(static_cast<uint64_t>(index)) + " of " + std::to_string(n));
        order[i] = static_cast<uint32_t>(index);
      }
    } else if (src.indices < -1) {
      return Fail(where + " uses indices accessor " + std::to_string(src.indices) + ", which does not exist");
    } else {
      // Without indices the vertices are drawn in stored order, 0 to n - 1.
      order.resize(n);
      for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
    }
    // Triangles, with their winding flipped: mirroring turned glTF's
    // counter-clockwise front faces into our clockwise ones seen from behind.
    auto add = [&p](uint32_t a, uint32_t b, uint32_t c) {
      p.triangles.push_back(a);
      p.triangles.push_back(c);
      p.triangles.push_back(b);
    };
    if (mode == TINYGLTF_MODE_TRIANGLES) {
      // Leftover indices in a plain triangle list are treated as damage: 7 indices are refused
      // rather than cut to 6.
      if (order.size() % 3 != 0) return Fail(where + " has " + std::to_string(order.size()) + " indices, not whole triangles");
      p.triangles.reserve(order.size());
      for (size_t i = 0; i + 2 < order.size(); i += 3) add(order[i], order[i + 1], order[i + 2]);
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
      // In a strip each new vertex forms a triangle with the two before it, and every second one
      // runs the other way round. For 0, 1, 2, 3 the triangles are (0, 1, 2) and (1, 3, 2), stored
      // as 0, 2, 1 and 1, 2, 3 after the flip in add. Fewer than three vertices give none.
      for (size_t i = 0; i + 2 < order.size(); ++i) {
        if (i % 2 == 0) add(order[i], order[i + 1], order[i + 2]);
        else add(order[i], order[i + 2], order[i + 1]);
      }
    } else {
      // Triangles of a fan share the first vertex: 0, 1, 2, 3 gives (1, 2, 0) and (2, 3, 0), each
      // flipped by add.
      for (size_t i = 0; i + 2 < order.size(); ++i) add(order[i + 1], order[i + 2], order[0]);
    }

    // Blend shapes span every vertex of their mesh: check what this one would
    // bring the model to before reading any target.
    const uint64_t meshVertices = meshVertices_ + n;
    // The widest primitive decides the shape count for the whole mesh. With 1000 vertices read so
    // far without targets and this primitive bringing 500 with 10 targets, the mesh needs 1500 *
    // 10 = 15,000 deltas, because Meshes pads the earlier vertices with zeros.
    const uint64_t meshTargets = std::max<uint64_t>(meshTargets_, src.targets.size());
    if (shapeVerticesDone_ + meshVertices * meshTargets > kMaxModelBlendShapeVertices) return TooBig();
    // Integer deltas become fractions just when the accessor is flagged as normalized, unlike
    // texture coordinates and colours.
    const Expect deltaExpect{{TINYGLTF_TYPE_VEC3}, {kF, kB, kS}, false};
    for (size_t t = 0; t < src.targets.size(); ++t) {
      const std::string target = where + " target " + std::to_string(t);
      Target d;
      if (!Attribute(src.targets[t], "POSITION", deltaExpect, n, target, v, present)) return false;
      if (present) d.positions = Vec3s(v, true);
      if (!Attribute(src.targets[t], "NORMAL", deltaExpect, n, target, v, present)) return false;
      if (present) d.normals = Vec3s(v, true);
      // Tangent deltas have three components, since the handedness in w does not blend; mirroring
      // z is therefore enough.
      if (!Attribute(src.targets[t], "TANGENT", deltaExpect, n, target, v, present)) return false;
      if (present) d.tangents = Vec3s(v, true);
      p.targets.push_back(std::move(d));
    }
    return true;
  }

  bool TooBig() {
    return Fail("the meshes unpack to more than " + std::to_string(kMaxModelVertices) + " vertices, " +
                std::to_string(kMaxModelIndices) + " indices or " + std::to_string(kMaxModelBlendShapeVertices) +
                " blend-shape vertices");
  }

  template <typename T>
  static void Append(std::vector<T>& into, const std::vector<T>& from, size_t count, const T& fill) {
    // Adds exactly `count` entries either way, provided a non-empty source has that many. This
    // keeps the merged arrays the same length when some primitives lack an attribute.
    if (from.empty()) into.insert(into.end(), count, fill);
    else into.insert(into.end(), from.begin(), from.end());
  }

  bool Meshes(GltfModel& out) {
    uint64_t totalVertices = 0, totalIndices = 0;
    for (size_t mi = 0; mi < m_.meshes.size(); ++mi) {
      const tinygltf::Mesh& src = m_.meshes[mi];
      const std::string where = Named("mesh", mi, src.name);
      GltfMesh mesh;
      MeshData& data = mesh.data;
      data.name = src.name;

      std::vector<Primitive> prims(src.primitives.size());
      size_t targetCount = 0;
      // ReadPrimitive uses these two for its blend-shape limit, so they must start at 0 for each
      // mesh.
      meshVertices_ = 0;
      meshTargets_ = 0;
      // An attribute appears in the merged mesh as soon as one primitive has it. Primitives
      // without it are padded with neutral values.
      bool normals = false, tangents = false, colors = false, uv0 = false, uv1 = false, bones = false;
      for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
        const tinygltf::Primitive& sp = src.primitives[pi];
        if (!ReadPrimitive(sp, where + " primitive " + std::to_string(pi), prims[pi])) return false;
        const Primitive& p = prims[pi];
        totalVertices += p.vertexCount;
        totalIndices += p.triangles.size();
        // Tested after each primitive, so unpacking stops soon after a limit is crossed instead of
        // at the end of the mesh.
        if (totalVertices > kMaxModelVertices || totalIndices > kMaxModelIndices) return TooBig();
        targetCount = std::max(targetCount, p.targets.size());
        // Updated after the read because ReadPrimitive adds its own vertex count to this sum;
        // doing it earlier would count the primitive twice.
        meshVertices_ += p.vertexCount;
        meshTargets_ = targetCount;
        normals |= !p.normals.empty();
        tangents |= !p.tangents.empty();
        colors |= !p.colors.empty();
        uv0 |= !p.uv0.empty();
        uv1 |= !p.uv1.empty();
        bones |= !p.bones.empty();
        if (sp.material < -1 || (sp.material >= 0 && static_cast<size_t>(sp.material) >= m_.materials.size()))
          return Fail(where + " primitive " + std::to_string(pi) + " uses material " + std::to_string(sp.material) +
                      ", which does not exist");
        // Entry i belongs to sub-mesh i, so a primitive without a material adds its -1 as well.
        mesh.subMeshMaterials.push_back(sp.material);
      }

      // Counts the padded size, all vertices times all shapes, as that is what the merge below
      // stores.
      shapeVerticesDone_ += meshVertices_ * targetCount;

      // Merge the primitives into one vertex array, one sub-mesh each.
      std::vector<bool> targetNormals(targetCount, false), targetTangents(targetCount, false);
      for (const Primitive& p : prims)
        for (size_t t = 0; t < p.targets.size(); ++t) {
          if (!p.targets[t].normals.empty()) targetNormals[t] = true;
          if (!p.targets[t].tangents.empty()) targetTangents[t] = true;
        }
      data.blendShapes.resize(targetCount);
      // A glTF target is a single full deformation, so one frame per shape is enough.
      for (size_t t = 0; t < targetCount; ++t) data.blendShapes[t].frames.resize(1);
      for (const Primitive& p : prims) {
        // Vertices merged so far, which is what this primitive's indices must be shifted by: after
        // a first primitive of 100 vertices, index 5 becomes 105.
        const uint32_t base = static_cast<uint32_t>(data.positions.size());
        const size_t n = p.vertexCount;
        data.positions.insert(data.positions.end(), p.positions.begin(), p.positions.end());
        if (normals) Append(data.normals, p.normals, n, glm::vec3(0.0f));
        // The fill values are neutral: a unit tangent along x, white for colours, zero for the
        // rest.
        if (tangents) Append(data.tangents, p.tangents, n, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        if (colors) Append(data.colors, p.colors, n, glm::vec4(1.0f));
        if (uv0) Append(data.uv0, p.uv0, n, glm::vec2(0.0f));
        if (uv1) Append(data.uv1, p.uv1, n, glm::vec2(0.0f));
        if (bones) Append(data.boneWeights, p.bones, n, BoneWeight{});
        std::vector<uint32_t> triangles = p.triangles;
        for (uint32_t& index : triangles) index += base;
        data.subMeshes.push_back(std::move(triangles));
        // Stands in for targets that a primitive doesn't have. Its empty vectors make Append write
        // zeros, so those vertices stay put when the shape is blended.
        static const Target kNone;
        for (size_t t = 0; t < targetCount; ++t) {
          const Target& d = t < p.targets.size() ? p.targets[t] : kNone;
          BlendShapeFrame& frame = data.blendShapes[t].frames[0];
          Append(frame.deltaVertices, d.positions, n, glm::vec3(0.0f));
          if (targetNormals[t]) Append(frame.deltaNormals, d.normals, n, glm::vec3(0.0f));
          if (targetTangents[t]) Append(frame.deltaTangents, d.tangents, n, glm::vec3(0.0f));
        }
      }

      // Blend shape names from the exporters' extras.targetNames.
      const tinygltf::Value* names = nullptr;
      if (src.extras.IsObject() && src.extras.Has("targetNames")) {
        const tinygltf::Value& list = src.extras.Get("targetNames");
        // A list of the wrong length can't be matched to the shapes, so it is ignored as a whole
        // and the names become shape0, shape1 and so on. A single entry that is no string falls
        // back in the same way.
        if (list.IsArray() && list.ArrayLen() == targetCount) names = &list;
      }
      for (size_t t = 0; t < targetCount; ++t) {
        BlendShape& shape = data.blendShapes[t];
        // Blend weights run from 0 to 100 here and from 0 to 1 in glTF. A default weight of 0.25
        // becomes 25 below, and the animated weights are scaled likewise.
        shape.frames[0].weight = 100.0f;
        if (names && names->Get(static_cast<int>(t)).IsString()) shape.name = names->Get(static_cast<int>(t)).Get<std::string>();
        else shape.name = "shape" + std::to_string(t);
      }
      // Default weights that don't match the number of shapes are left out without failing the
      // model.
      if (!src.weights.empty() && src.weights.size() == targetCount)
        for (double w : src.weights) mesh.blendShapeWeights.push_back(static_cast<float>(w * 100.0));

      // The bind poses come from the first skinned node showing this mesh.
      for (const tinygltf::Node& node : m_.nodes)
        if (node.mesh == static_cast<int>(mi) && node.skin >= 0) {
          mesh.skin = node.skin;
          // The index is in range because Nodes checked the skin numbers and Skins added one entry
          // per skin of the file. A mesh holds one set of bind poses, so further nodes showing it
          // with another skin don't change them.
          data.bindPoses = out.skins[static_cast<size_t>(node.skin)].bindPoses;
          break;
        }
      if (mesh.skin < 0) data.boneWeights.clear();  // no skin deforms this mesh

      std::string invalid;
      // Runs on the merged arrays, when padding, index offsets and bind poses are final.
      if (!data.Validate(invalid)) return Fail(where + ": " + invalid);
      out.meshes.push_back(std::move(mesh));
    }
    return true;
  }

  // ---------------------------------------------------------- animations

  // A bad channel is logged and skipped; only an unreadable accessor (a
  // damaged file) fails the model.
  bool Animations(GltfModel& out) {
    for (size_t a = 0; a < m_.animations.size(); ++a) {
      const tinygltf::Animation& src = m_.animations[a];
      GltfAnimation anim;
      anim.name = src.name;
      for (size_t c = 0; c < src.channels.size(); ++c) {
        const tinygltf::AnimationChannel& ch = src.channels[c];
        const std::string where = Named("animation", a, src.name) + " channel " + std::to_string(c);
        // Just logs; each use is followed by a continue that leaves the channel out.
        auto skip = [&](const std::string& why) {
          Debug::LogError(std::string(source_) + ": " + where + ": " + why + "; it is left out");
        };
        // Inside this loop `out` is the channel and hides the model parameter, which is visible
        // again at the end of the animation.
        GltfAnimationChannel out;
        out.node = ch.target_node;
        if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= m_.nodes.size()) {
          skip("it targets node " + std::to_string(ch.target_node) + ", which does not exist");
          continue;
        }
        if (ch.target_path == "translation") out.path = GltfAnimationPath::Translation;
        else if (ch.target_path == "rotation") out.path = GltfAnimationPath::Rotation;
        else if (ch.target_path == "scale") out.path = GltfAnimationPath::Scale;
        else if (ch.target_path == "weights") out.path = GltfAnimationPath::Weights;
        else {
          skip("the path '" + Shorten(ch.target_path) + "' can't be animated");
          continue;
        }
        if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= src.samplers.size()) {
          skip("it uses sampler " + std::to_string(ch.sampler) + ", which does not exist");
          continue;
        }
        const tinygltf::AnimationSampler& sm = src.samplers[static_cast<size_t>(ch.sampler)];
        // A name other than these two counts as linear, glTF's default.
        if (sm.interpolation == "STEP") out.interpolation = GltfInterpolation::Step;
        else if (sm.interpolation == "CUBICSPLINE") out.interpolation = GltfInterpolation::CubicSpline;
        else out.interpolation = GltfInterpolation::Linear;
        Values in, values;
        if (!ReadAccessor(sm.input, {{TINYGLTF_TYPE_SCALAR}, {kF}, false}, where + " input", in)) return false;
        const bool weights = out.path == GltfAnimationPath::Weights;
        const Expect expect = weights ? Expect{{TINYGLTF_TYPE_SCALAR}, {kF, kB, kUB}, false}
                              : out.path == GltfAnimationPath::Rotation ? Expect{{TINYGLTF_TYPE_VEC4}, {kF, kB, kS}, false}
                                                                       : Expect{{TINYGLTF_TYPE_VEC3}, {kF}, false};
        if (!ReadAccessor(sm.output, expect, where + " output", values)) return false;
        // A cubic spline stores three groups per key: the incoming tangent, the value and the
        // outgoing tangent.
        const size_t groups = out.interpolation == GltfInterpolation::CubicSpline ? 3 : 1;
        size_t components = static_cast<size_t>(values.components);
        if (weights) {
          // Weight tracks are plain scalars, so the accessor can't tell how many belong to one
          // key. The number comes from the targets of the first primitive of the node's mesh.
          const int mesh = m_.nodes[static_cast<size_t>(ch.target_node)].mesh;
          size_t targets = 0;
          if (mesh >= 0 && static_cast<size_t>(mesh) < m_.meshes.size() && !m_.meshes[static_cast<size_t>(mesh)].primitives.empty())
            targets = m_.meshes[static_cast<size_t>(mesh)].primitives[0].targets.size();
          if (targets == 0) {
            skip("it animates the weights of a node without blend shapes");
            continue;
          }
          components = targets;
        }
        if (in.count == 0) {
          skip("its sampler has no keys");
          continue;
        }
        // Compares plain number counts, which suits vectors and scalar weights alike. Five cubic
        // rotation keys need 5 * 3 * 4 = 60 numbers; five linear keys for two blend shapes need
        // 10.
        if (values.count * static_cast<size_t>(values.components) != in.count * groups * components) {
          skip("its sampler has " + std::to_string(in.count) + " key times but " +
               std::to_string(values.count * static_cast<size_t>(values.components)) + " values (" +
               std::to_string(in.count * groups * components) + " expected)");
          continue;
        }
        bool ascending = true;
        for (size_t i = 0; i < in.count; ++i) {
          const double t = in.at(i, 0);
          // Equal neighbouring times are allowed. The test for finite values is separate because
          // comparisons with NaN are false and would let it through.
          if (!std::isfinite(t) || (i > 0 && t < in.at(i - 1, 0))) ascending = false;
          out.times.push_back(static_cast<float>(t));
        }
        if (!ascending) {
          skip("its key times are not in ascending order");
          continue;
        }
        out.components = static_cast<int>(components);
        out.values.reserve(values.v.size());
        const size_t n = in.count * groups;
        // k counts groups, so the tangents of a cubic spline are mirrored and scaled exactly like
        // the values they belong to.
        for (size_t k = 0; k < n; ++k) {
          if (weights) {
            for (size_t i = 0; i < components; ++i) out.values.push_back(static_cast<float>(values.v[k * components + i] * 100.0));
          } else if (out.path == GltfAnimationPath::Rotation) {
            // (x, y, z, w) mirrored in z: (-x, -y, z, w).
            out.values.push_back(static_cast<float>(-values.at(k, 0)));
            out.values.push_back(static_cast<float>(-values.at(k, 1)));
            out.values.push_back(static_cast<float>(values.at(k, 2)));
            out.values.push_back(static_cast<float>(values.at(k, 3)));
          } else {
            // Positions are mirrored in z but scale factors are not, matching what Nodes does for
            // the rest pose.
            const double zSign = out.path == GltfAnimationPath::Translation ? -1.0 : 1.0;
            out.values.push_back(static_cast<float>(values.at(k, 0)));
            out.values.push_back(static_cast<float>(values.at(k, 1)));
            out.values.push_back(static_cast<float>(values.at(k, 2) * zSign));
          }
        }
        anim.channels.push_back(std::move(out));
      }
      // An animation is kept even when its channels were dropped, so its number remains the one in
      // the file.
      out.animations.push_back(std::move(anim));
    }
    return true;
  }

  const tinygltf::Model& m_;
  std::string_view source_;
  const std::vector<std::vector<uint8_t>>& imageBytes_;
  uint64_t bufferBytes_ = 0;
  // Blend-shape vertices of the meshes read so far, and the vertices and
  // blend shapes of the mesh being read.
  uint64_t shapeVerticesDone_ = 0;
  uint64_t meshVertices_ = 0;
  uint64_t meshTargets_ = 0;
};

bool LoadGltfInner(std::span<const uint8_t> bytes, std::string_view sourceName, GltfModel& out, std::string& problem,
                   bool& logged) {
  if (bytes.empty()) {
    problem = "empty model data";
    return false;
  }
  if (bytes.size() > kMaxModelBytes) {
    problem = "model data of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
              std::to_string(kMaxModelBytes);
    return false;
  }
  // Four magic bytes decide between the two forms; other data is treated as JSON text. The size
  // test keeps memcmp within the data.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  const char* json = reinterpret_cast<const char*>(bytes.data());
  size_t jsonLength = bytes.size();
  // For a GLB this narrows json and jsonLength to the JSON chunk, so the next check reads the same
  // text in both forms.
  if (binary && !CheckGlb(bytes, json, jsonLength, problem)) return false;
  if (!PreCheckJson(json, jsonLength, problem)) return false;

  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({RefuseExists, KeepPath, RefuseRead, RefuseWrite, nullptr});
  std::vector<std::vector<uint8_t>> imageBytes;
  // The vector is handed over by address and filled during parsing, so it has to stay in place
  // until the Converter has read it.
  loader.SetImageLoader(StoreImageBytes, &imageBytes);
  tinygltf::Model model;
  std::string err, warn;
  // The binary loader gets the whole container because the buffer data follows the JSON chunk. The
  // empty last argument is the base directory, which embedded data doesn't need.
  const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                       static_cast<unsigned int>(bytes.size()), "")
                         : loader.LoadASCIIFromString(&model, &err, &warn, json, static_cast<unsigned int>(jsonLength), "");
  if (!ok) {
    problem = "bad glTF (" + OneLine(err) + ")";
    return false;
  }
  if (!model.extensionsRequired.empty()) {
    // Compressed or quantized data would otherwise fail with puzzling messages.
    problem = "requires the extension '" + Shorten(model.extensionsRequired[0]) + "', which is not supported";
    return false;
  }
  Converter converter(model, sourceName, imageBytes);
  // On failure `out` may be partly filled; clearing it is left to LoadGltf.
  if (!converter.Run(out)) {
    problem = converter.problem;
    logged = converter.logged;
    return false;
  }
  return true;
}

}  // namespace

bool LoadGltf(std::span<const uint8_t> bytes, std::string_view sourceName, GltfModel& out) {
  // Starts from an empty model because the Converter appends to the lists in `out`, and old
  // content would mix with the new.
  out = GltfModel{};
  std::string problem;
  bool logged = false;
  bool ok = false;
  // Turns exceptions from the libraries, or from a failed allocation, into the same logged error
  // as a failed check.
  try {
    ok = LoadGltfInner(bytes, sourceName, out, problem, logged);
  } catch (const std::exception& e) {
    problem = std::string("cannot read the model (") + e.what() + ")";
  }
  if (!ok) {
    // Drops what was converted before the failure, so the caller sees a complete model or an empty
    // one.
    out = GltfModel{};
    if (!logged) Debug::LogError(std::string(sourceName) + ": " + problem);
  }
  return ok;
}

}  // namespace engine
