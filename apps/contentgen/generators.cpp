/*
 * Turns one JSON record into the bytes of a model, image, clip or sound. Generate looks up the
 * named entry in a table and runs it with a fresh Params over the record. The entry reads its
 * parameters through that Params, which collects errors instead of stopping at the first, so one
 * run can report several mistakes. Finish then decides whether to go on, so it has to come after
 * the last parameter is read and before any bytes are written. The encoded result lands in the
 * caller's vector, and false means the attempt failed.
 */
#include "generators.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/core/log.h"
#include "engine/data/image_codec.h"
#include "engine/data/json_io.h"
#include "engine/data/wav_codec.h"
#include "glb_writer.h"
#include "paint_masks.h"
#include "customer_model.h"
#include "procedural.h"
#include "ring_sprite.h"
#include "sculpt_items.h"

namespace contentgen {
namespace {

using engine::Json;

// Reads the parameters of one generator, each with its default; a wrong
// type or a value out of range is an error naming the parameter.
class Params {
 public:
  // Keeps a reference to the record, not a copy, so the JSON must outlive this object.
  Params(const Json& spec, const std::string& where) : spec_(spec), ctx_(where) {}

  // Looks the key up and lets the engine's reader convert it by the type of T. An absent key gives
  // the fallback without an error.
  template <class T>
  T Get(const char* key, T fallback) {
    // Noted before the lookup, so that Finish accepts the key whether or not the record has it.
    used_.push_back(key);
    auto it = spec_.find(key);
    if (it == spec_.end()) return fallback;
    T value = fallback;
    engine::ReadValue(*it, *engine::TypeOf<T>(), &value, ctx_, key);
    return value;
  }
  // Both bounds are allowed. A value outside them is recorded as an error and replaced by the
  // fallback, so the code after the call goes on with a usable number until Finish stops it. With
  // bounds 3 and 256, a value of 2 is an error and 3 passes.
  int Int(const char* key, int fallback, int min, int max) {
    const int v = Get<int>(key, fallback);
    if (v < min || v > max) {
      ctx_.Error(key, "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
      return fallback;
    }
    return v;
  }
  float Float(const char* key, float fallback, float min, float max) {
    const float v = Get<float>(key, fallback);
    // Written as a negated test so that NaN is rejected too: each comparison with NaN is false,
    // and v < min || v > max would let it through.
    if (!(v >= min && v <= max)) {
      ctx_.Error(key, "must be a number from " + std::to_string(min) + " to " + std::to_string(max));
      return fallback;
    }
    return v;
  }
  // The defaults are held as glm vectors, so callers wrap them in engine::Color for the reader,
  // and the result is unpacked here.
  glm::vec4 Colour(const char* key, const engine::Color& fallback) {
    const engine::Color c = Get<engine::Color>(key, fallback);
    return {c.r, c.g, c.b, c.a};
  }
  // False when anything was wrong; unknown keys are errors too (a misspelt
  // parameter would otherwise go unnoticed in the content).
  bool Finish() {
    // Compares the record with the keys read so far. A parameter read after this call would be
    // reported as unknown when the record sets it.
    for (const auto& [key, value] : spec_.items()) {
      // These keys are not parameters: the generator's name, "entry", and keys starting with "//",
      // which serve as comments in JSON.
      if (key == "generator" || key == "entry" || key.starts_with("//")) continue;
      if (std::find(used_.begin(), used_.end(), key) == used_.end()) ctx_.Error(key, "unknown parameter");
    }
    // Counts the errors of the whole run, including those the entries add through ctx() for checks
    // across parameters.
    return ctx_.errors() == 0;
  }
  // Lets an entry report a problem that a single range can't express. An error added before Finish
  // stops the generation.
  engine::ReadContext& ctx() { return ctx_; }

 private:
  const Json& spec_;
  engine::ReadContext ctx_;
  std::vector<std::string> used_;
};

using Generator = std::function<bool(Params&, std::vector<std::uint8_t>*)>;

// Encodes a model as .glb. Empty bytes are the writer's sign of failure, and its message is passed
// on as an error under "model".
bool Model(const GlbModel& model, Params& p, std::vector<std::uint8_t>* bytes) {
  std::string error;
  *bytes = WriteGlb(model, &error);
  if (bytes->empty()) p.ctx().Error("model", error);
  return !bytes->empty();
}

// The image counterpart of Model: empty output from the encoder counts as failure.
bool Png(const engine::ImageData& image, Params& p, std::vector<std::uint8_t>* bytes) {
  *bytes = engine::EncodePNG(image);
  if (bytes->empty()) p.ctx().Error("image", "can't be encoded");
  return !bytes->empty();
}

// One clip of a generated model as a JSON clip record (parameter "clip").
bool ClipFile(const CharacterModel& model, Params& p, std::vector<std::uint8_t>* bytes) {
  // Both parameters are read before Finish, which would otherwise call them unknown.
  const std::string name = p.Get<std::string>("clip", "");
  const std::string assetName = p.Get<std::string>("name", "");
  const ProcClip* clip = FindClip(model, name);
  if (!clip) p.ctx().Error("clip", "names no clip of the model");
  // Finish stands first in the test so that it runs even when the clip is missing, and misspelt
  // keys are reported along with it. Past this line clip is not null.
  if (!p.Finish() || !clip) return false;
  const std::string text = ClipRecord(*clip, model.model, assetName);
  bytes->assign(text.begin(), text.end());
  return true;
}

// Built on the first call and kept for the life of the program. The map sorts by name, which also
// sets the order of GeneratorNames.
const std::map<std::string, Generator>& Generators() {
  static const std::map<std::string, Generator> generators = {
      {"blob",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         // The defaults come from the options struct, so a change there also changes what an entry
         // without parameters produces.
         BlobOptions o;
         o.name = p.Get<std::string>("name", o.name);
         o.rings = p.Int("rings", o.rings, 2, 256);
         o.segments = p.Int("segments", o.segments, 3, 256);
         o.radius = p.Float("radius", o.radius, 0.001f, 1000.0f);
         o.color = p.Colour("color", engine::Color(o.color.r, o.color.g, o.color.b, o.color.a));
         // The && matters: the model is built and encoded only when Finish finds no errors.
         return p.Finish() && Model(MakeBlobModel(o), p, bytes);
       }},
      {"box",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         BoxOptions o;
         o.name = p.Get<std::string>("name", o.name);
         o.size = p.Get<engine::Vector3>("size", o.size);
         o.color = p.Colour("color", engine::Color(o.color.r, o.color.g, o.color.b, o.color.a));
         return p.Finish() && Model(MakeBoxModel(o), p, bytes);
       }},
      {"sculpt_item",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         SculptItemOptions o;
         o.name = p.Get<std::string>("name", o.name);
         o.item = p.Get<std::string>("item", o.item);
         // Only records the error. The remaining parameters are still read, so their mistakes show
         // up in the same run.
         if (!IsSculptItem(o.item)) p.ctx().Error("item", "must be cupcake, teddy or vase");
         o.rings = p.Int("rings", o.rings, 4, 256);
         o.segments = p.Int("segments", o.segments, 6, 256);
         o.color = p.Colour("color", engine::Color(o.color.r, o.color.g, o.color.b, o.color.a));
         return p.Finish() && Model(MakeSculptItemModel(o), p, bytes);
       }},
      {"ring",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         const int size = p.Int("size", 64, 4, 4096);
         const float inner = p.Float("inner", 0.6f, 0.0f, 1.0f);
         const float outer = p.Float("outer", 0.95f, 0.0f, 1.0f);
         // Each value may be within its own range and the pair still be wrong: inner 0.96 with the
         // default outer 0.95 is refused here. Equal values are refused as well.
         if (outer <= inner) p.ctx().Error("outer", "must be larger than inner");
         return p.Finish() && Png(MakeRingSprite(size, inner, outer), p, bytes);
       }},
      {"customer",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         CustomerOptions o;
         o.name = p.Get<std::string>("name", o.name);
         o.shirt = p.Colour("shirt", engine::Color(o.shirt.r, o.shirt.g, o.shirt.b, o.shirt.a));
         o.pants = p.Colour("pants", engine::Color(o.pants.r, o.pants.g, o.pants.b, o.pants.a));
         o.skin = p.Colour("skin", engine::Color(o.skin.r, o.skin.g, o.skin.b, o.skin.a));
         o.hair = p.Colour("hair", engine::Color(o.hair.r, o.hair.g, o.hair.b, o.hair.a));
         return p.Finish() && Model(MakeCustomerModel(o).model, p, bytes);
       }},
      {"customer_clip",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         // The clip comes from a customer with default options. Only "clip" and "name" are read,
         // so a colour such as "shirt" in the record is an unknown parameter here.
         return ClipFile(MakeCustomerModel(CustomerOptions{}), p, bytes);
       }},
      {"gift_box",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         GiftBoxOptions o;
         o.name = p.Get<std::string>("name", o.name);
         o.size = p.Get<engine::Vector3>("size", o.size);
         o.paper = p.Colour("paper", engine::Color(o.paper.r, o.paper.g, o.paper.b, o.paper.a));
         o.ribbon = p.Colour("ribbon", engine::Color(o.ribbon.r, o.ribbon.g, o.ribbon.b, o.ribbon.a));
         return p.Finish() && Model(MakeGiftBoxModel(o).model, p, bytes);
       }},
      {"gift_box_clip",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         return ClipFile(MakeGiftBoxModel(GiftBoxOptions{}), p, bytes);
       }},
      {"checker",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         const int size = p.Int("size", 64, 1, 4096);
         const int cells = p.Int("cells", 8, 1, 4096);
         const glm::vec4 a = p.Colour("colorA", engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
         const glm::vec4 b = p.Colour("colorB", engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
         return p.Finish() && Png(MakeChecker(size, cells, a, b), p, bytes);
       }},
      {"band_mask",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         const int size = p.Int("size", 256, 1, 4096);
         const float from = p.Float("from", 0.25f, 0.0f, 1.0f);
         const float to = p.Float("to", 0.75f, 0.0f, 1.0f);
         const float edge = p.Float("edge", 0.02f, 0.0f, 1.0f);
         const float opacity = p.Float("opacity", 1.0f, 0.0f, 1.0f);
         // Unlike the ring's check, this one allows equal values.
         if (to < from) p.ctx().Error("to", "must not be below from");
         return p.Finish() && Png(MakeBandMask(size, from, to, edge, opacity), p, bytes);
       }},
      {"radial_mask",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         const int size = p.Int("size", 64, 1, 4096);
         const float inner = p.Float("inner", 0.5f, 0.0f, 2.0f);
         const float outer = p.Float("outer", 0.9f, 0.0f, 2.0f);
         if (outer <= inner) p.ctx().Error("outer", "must be larger than inner");
         return p.Finish() && Png(MakeRadialMask(size, inner, outer), p, bytes);
       }},
      {"tone",
       [](Params& p, std::vector<std::uint8_t>* bytes) {
         const float frequency = p.Float("frequency", 440.0f, 1.0f, 20000.0f);
         const float seconds = p.Float("seconds", 0.25f, 0.001f, 60.0f);
         const int rate = p.Int("sampleRate", 22050, 8000, 192000);
         const float amplitude = p.Float("amplitude", 0.5f, 0.0f, 1.0f);
         // Checked on its own line because the sound needs rate twice: to make the samples and to
         // label them in the file. The two must agree, or the tone would play at another pitch and
         // length.
         if (!p.Finish()) return false;
         *bytes = engine::EncodeWav16(MakeTone(frequency, seconds, rate, amplitude), 1, rate);
         return !bytes->empty();
       }},
  };
  return generators;
}

}  // namespace

std::vector<std::string> GeneratorNames() {
  std::vector<std::string> names;
  for (const auto& [name, g] : Generators()) names.push_back(name);
  return names;
}

bool Generate(const Json& spec, const std::string& where, std::vector<std::uint8_t>* bytes) {
  auto name = spec.find("generator");
  // The order protects the later steps: the iterator is only followed when the key exists, and
  // get<std::string> below needs a string.
  if (name == spec.end() || !name->is_string()) {
    engine::Debug::LogError(where + ": \"generator\" must name a generator");
    return false;
  }
  auto it = Generators().find(name->get<std::string>());
  if (it == Generators().end()) {
    std::string known;
    // The separator is added only once the list has text, giving "band_mask, blob, box" with no
    // leading comma.
    for (const std::string& n : GeneratorNames()) known += (known.empty() ? "" : ", ") + n;
    engine::Debug::LogError(where + ": unknown generator '" + name->get<std::string>() + "' (known: " + known + ")");
    return false;
  }
  // Made anew for each call, so used keys and errors don't carry over from one record to the next.
  Params params(spec, where);
  return it->second(params, bytes);
}

}  // namespace contentgen
