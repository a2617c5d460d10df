/*
 * Converts between the bytes of a RIFF WAVE file and interleaved float samples. DecodeWav walks
 * the chunk list once, noting the format fields and where the sample bytes lie, and checks most of
 * them only after the walk, so the two chunks may come in either order; Sample then turns each
 * stored value into a float. EncodeWav16 goes the other way, checking its arguments and then
 * appending a 44-byte header and 16-bit values to a byte vector. Numbers are taken apart and put
 * together byte by byte in little-endian order, so the host's byte order and alignment don't
 * matter.
 */
#include "engine/data/wav_codec.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The GUID tail shared by the PCM and float sub-formats of the extensible layout.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift: as an int, a top byte of 0x80 or more would
// be shifted into the sign bit. Like U16, it checks no bounds, so the caller must know the bytes
// are there.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The result is false on every call, so a failed check can log and leave in one return statement.
bool Fail(std::string_view source, const std::string& problem) {
  std::string text(source);
  text += ": ";
  text += problem;
  Debug::LogError(text);
  return false;
}

// Bytes outside printable ASCII become '?', so a damaged id can't put control characters into the
// log.
std::string ChunkName(const std::uint8_t* id) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(id[i]);
    name += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return name;
}

// The 'fmt ' fields as read, mostly unchecked until the chunk walk is over. For the extensible
// layout, tag is replaced by the one in the sub-format.
struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  std::uint32_t frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Relies on DecodeWav having let through only 32 or 64 bits for float and 8, 16, 24 or 32 for
// integers, since the last branch of each kind takes whatever is left. Integers are divided by
// half their range: 16-bit -32768 gives exactly -1, 32767 about 0.99997. Float samples are not
// clamped, but NaN and infinity become 0.
float Sample(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    if (bits == 32) {
      float f;
      std::uint32_t u = U32(p);
      std::memcpy(&f, &u, 4);
      return std::isfinite(f) ? f : 0.0f;
    }
    std::uint64_t u = static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &u, 8);
    return std::isfinite(d) ? static_cast<float>(d) : 0.0f;
  }
  switch (bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: byte 0 gives -1, byte 255 gives 127/128.
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that their sign bit lands in bit 31, and
      // the shift back down by 8 extends it: FF FF FF becomes 0xFFFFFF00, then -1.
      std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                 static_cast<std::uint32_t>(p[1]) << 16 |
                                                 static_cast<std::uint32_t>(p[2]) << 24) >>
                       8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
  }
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutId(std::vector<std::uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

}  // namespace

bool DecodeWav(std::span<const std::uint8_t> bytes, WavData& out, std::string_view sourceName) {
  // Cleared before the first check and filled only after the last one, so no failure leaves a
  // half-read sound.
  out = WavData{};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Fail(sourceName, "not a WAV file (no RIFF WAVE header)");

  std::optional<Format> format;
  // A null pointer means no data chunk was seen. An empty data chunk still sets it, so such a file
  // decodes to a sound without samples.
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::uint32_t size = U32(chunk + 4);
    // Can't wrap, since the loop condition guarantees 8 bytes at this position. Comparing the
    // declared size with what is left also avoids a sum that could overflow.
    const std::size_t left = bytes.size() - at - 8;
    const bool isData = std::memcmp(chunk, "data", 4) == 0;
    if (size > left)
      return Fail(sourceName, "truncated WAV: the '" + ChunkName(chunk) + "' chunk declares " + std::to_string(size) +
                                  " bytes but only " + std::to_string(left) + " remain");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (format) return Fail(sourceName, "more than one 'fmt ' chunk");
      if (size < 16) return Fail(sourceName, "the 'fmt ' chunk is too short (" + std::to_string(size) + " bytes)");
      const std::uint8_t* f = chunk + 8;
      Format fm;
      fm.tag = U16(f);
      fm.channels = U16(f + 2);
      fm.frequency = U32(f + 4);
      fm.blockAlign = U16(f + 12);
      fm.bits = U16(f + 14);
      if (fm.tag == kFormatExtensible) {
        if (size < 40) return Fail(sourceName, "the extensible 'fmt ' chunk is too short (" + std::to_string(size) + " bytes)");
        // The first two bytes of the GUID hold the real format tag and the other 14 are the shared
        // tail. Taking over the tag lets the checks after the loop treat plain and extensible
        // files alike.
        const std::uint8_t* guid = f + 24;
        if (std::memcmp(guid + 2, kSubFormatTail, sizeof kSubFormatTail) != 0)
          return Fail(sourceName, "unsupported WAV sub-format");
        fm.tag = U16(guid);
      }
      format = fm;
    } else if (isData) {
      if (data) return Fail(sourceName, "more than one 'data' chunk");
      data = chunk + 8;
      dataSize = size;
    }
    // Chunks are padded to an even length that the size field doesn't count: a size of 5 advances
    // by 8 + 5 + 1 = 14. If the pad byte is absent at the very end, the position passes the end by
    // one and the loop stops.
    at += 8 + static_cast<std::size_t>(size) + (size & 1u);
  }
  if (!format) return Fail(sourceName, "no 'fmt ' chunk");
  if (!data) return Fail(sourceName, "no 'data' chunk");

  const Format& f = *format;
  const bool isFloat = f.tag == kFormatFloat;
  if (f.tag != kFormatPcm && !isFloat)
    return Fail(sourceName, "unsupported WAV encoding " + std::to_string(f.tag) + " (only PCM and IEEE float are read)");
  if (isFloat ? (f.bits != 32 && f.bits != 64) : (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32))
    return Fail(sourceName, "unsupported sample size of " + std::to_string(f.bits) + " bits" +
                                (isFloat ? " for float samples" : ""));
  if (f.channels < 1 || f.channels > kMaxWavChannels)
    return Fail(sourceName, "bad channel count " + std::to_string(f.channels));
  if (f.frequency < 1 || f.frequency > static_cast<std::uint32_t>(kMaxWavFrequency))
    return Fail(sourceName, "bad sample rate " + std::to_string(f.frequency));
  // By now bits is a multiple of 8 and channels is at least 1, so frameBytes can't be zero in the
  // division below.
  const int sampleBytes = f.bits / 8;
  const int frameBytes = sampleBytes * f.channels;
  if (f.blockAlign != frameBytes)
    return Fail(sourceName, "block size " + std::to_string(f.blockAlign) + " does not match " +
                                std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits");
  // A partial frame at the end is dropped.
  const std::uint64_t frames = dataSize / static_cast<std::size_t>(frameBytes);
  // For 1003 data bytes of 16-bit stereo, a frame is 4 bytes, which gives 250 frames and 500
  // values; the last 3 bytes are left out.
  const std::uint64_t values = frames * static_cast<std::uint64_t>(f.channels);
  if (values > kMaxWavSampleValues)
    return Fail(sourceName, "the sound is too long (" + std::to_string(values) + " samples; at most " +
                                std::to_string(kMaxWavSampleValues) + " are read)");

  out.channels = f.channels;
  out.frequency = static_cast<int>(f.frequency);
  out.bitsPerSample = f.bits;
  out.isFloat = isFloat;
  out.samples.resize(static_cast<std::size_t>(values));
  const std::uint8_t* p = data;
  for (std::size_t i = 0; i < out.samples.size(); ++i, p += sampleBytes) out.samples[i] = Sample(p, f.bits, isFloat);
  return true;
}

std::vector<std::uint8_t> EncodeWav16(std::span<const float> samples, int channels, int frequency) {
  // The channel test must come before the remainder, which would otherwise divide by zero. No
  // samples at all is accepted and gives a bare 44-byte header.
  if (channels < 1 || channels > kMaxWavChannels || frequency < 1 || frequency > kMaxWavFrequency ||
      samples.size() % static_cast<std::size_t>(channels) != 0 || samples.size() > kMaxWavSampleValues) {
    Debug::LogError("EncodeWav16: inconsistent sound (" + std::to_string(samples.size()) + " samples, " +
                    std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz)");
    return {};
  }
  // Fits in 32 bits because the sample count is capped at 2^26, which makes at most 2^27 bytes.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutId(out, "RIFF");
  // The RIFF size counts what follows its own 8 bytes: 44 - 8 = 36 header bytes plus the data.
  Put32(out, 36 + dataBytes);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(frequency));
  Put32(out, static_cast<std::uint32_t>(frequency * channels * 2));
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  PutId(out, "data");
  Put32(out, dataBytes);
  for (float s : samples) {
    // Finiteness is tested first because fmax ignores a NaN operand and would turn it into -1, a
    // full-scale click instead of silence.
    float c = std::isfinite(s) ? std::fmin(std::fmax(s, -1.0f), 1.0f) : 0.0f;
    // 32767 for full scale up, -32768 down; rint rounds halves to even.
    const float scaled = c < 0.0f ? c * 32768.0f : c * 32767.0f;
    const long v = std::lrint(scaled);
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return out;
}

}  // namespace engine
