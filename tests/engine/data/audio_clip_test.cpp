/*
 * Builds WAV files byte by byte and checks how they decode to floats, how broken ones are refused,
 * and how clips store and hand out the samples. Wav() assembles the chunks for the decoder tests,
 * which compare its output with values worked out by hand. The encoder is then checked by decoding
 * its result, and the clip tests use that encoder to make their input. Failures are judged by the
 * return value together with the captured log, which the malformed cases clear before each round.
 */
#include "engine/data/audio_clip.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/data/wav_codec.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

// Writes the low byte first, as WAV requires, whatever the byte order of the host: 0x1234 becomes
// 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so shorter ids need padding, as in "fmt ".
void PutId(std::vector<std::uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A WAV file with the given format fields and sample bytes; `extensible`
// wraps the format in the extensible layout, `extra` adds a chunk before it.
std::vector<std::uint8_t> Wav(std::uint16_t format, int channels, int rate, int bits,
                              const std::vector<std::uint8_t>& data, bool extensible = false, bool extra = false) {
  std::vector<std::uint8_t> fmt;
  // The extensible layout puts the marker 0xFFFE here and moves the real format code into the
  // sub-format further down.
  Put16(fmt, extensible ? 0xFFFE : format);
  Put16(fmt, static_cast<std::uint16_t>(channels));
  Put32(fmt, static_cast<std::uint32_t>(rate));
  // Bytes per second: 44100 Hz stereo at 16 bits gives 176400. The next field is the size of one
  // frame, 4 bytes in that case.
  Put32(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8));
  Put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(fmt, static_cast<std::uint16_t>(bits));
  if (extensible) {
    // Counts the bytes that follow in the format chunk: 2 for the valid bits, 4 for the speaker
    // mask, 2 for the format code and 14 for the tail.
    Put16(fmt, 22);
    Put16(fmt, static_cast<std::uint16_t>(bits));
    Put32(fmt, 0);
    // The format code and the 14 fixed bytes after it form the 16-byte sub-format GUID.
    Put16(fmt, format);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), tail, tail + 14);
  }
  std::vector<std::uint8_t> body;
  PutId(body, "WAVE");
  if (extra) {
    PutId(body, "LIST");
    // The declared size leaves out the pad byte, so a reader that advanced by 3 instead of 4 would
    // look for the format chunk one byte too early.
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});  // odd size: one pad byte
  }
  PutId(body, "fmt ");
  Put32(body, static_cast<std::uint32_t>(fmt.size()));
  body.insert(body.end(), fmt.begin(), fmt.end());
  PutId(body, "data");
  Put32(body, static_cast<std::uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  std::vector<std::uint8_t> out;
  PutId(out, "RIFF");
  // The RIFF size counts from "WAVE" onwards and so excludes the 8 bytes of id and size before it.
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Copies the floats as they lie in memory, which matches the file format on a little-endian host
// with IEEE floats.
std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values) {
  std::vector<std::uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

std::vector<std::uint8_t> DoubleBytes(const std::vector<double>& values) {
  std::vector<std::uint8_t> out(values.size() * 8);
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

class WavFiles : public testing_support::TestWorld {};

TEST_F(WavFiles, EverySampleSizeAndLayoutReadsAsFloats) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::vector<float> expected;
    int channels;
  };
  // Integer samples are divided by half their range: bytes 00 40 are 16384, and 16384/32768 is
  // 0.5. 8-bit samples are unsigned around 128, so 64 gives (64 - 128)/128 = -0.5. Float samples
  // pass through unclamped, so 1.5 stays 1.5. In the last case 5 bytes hold one 4-byte frame, and
  // the odd byte is ignored.
  const std::vector<Case> cases = {
      {"8-bit unsigned", Wav(1, 1, 8000, 8, {0, 128, 255, 64}), {-1.0f, 0.0f, 127.0f / 128.0f, -0.5f}, 1},
      {"16-bit stereo", Wav(1, 2, 44100, 16, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0x00, 0x00}),
       {-1.0f, 32767.0f / 32768.0f, 0.5f, 0.0f}, 2},
      {"24-bit", Wav(1, 1, 48000, 24, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}),
       {-1.0f, 0.5f, -1.0f / 8388608.0f}, 1},
      {"32-bit integer", Wav(1, 1, 48000, 32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}), {-1.0f, 0.5f}, 1},
      {"32-bit float", Wav(3, 1, 22050, 32, FloatBytes({0.25f, -0.75f, 1.5f})), {0.25f, -0.75f, 1.5f}, 1},
      {"64-bit float", Wav(3, 1, 22050, 64, DoubleBytes({0.125, -1.0})), {0.125f, -1.0f}, 1},
      {"extensible PCM with a chunk before the format", Wav(1, 1, 8000, 16, {0x00, 0x40}, true, true), {0.5f}, 1},
      {"a partial frame at the end is dropped", Wav(1, 2, 8000, 16, {0x00, 0x40, 0x00, 0x40, 0x00}), {0.5f, 0.5f}, 2},
  };
  for (const Case& c : cases) {
    WavData wav;
    ASSERT_TRUE(DecodeWav(c.file, wav, "case.wav")) << c.what << "\n" << CapturedText();
    EXPECT_EQ(wav.channels, c.channels) << c.what;
    ASSERT_EQ(wav.samples.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(wav.samples[i], c.expected[i]) << c.what << " " << i;
  }
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(WavFiles, MalformedFilesAreOneErrorNamingTheFileAndTheProblem) {
  const std::vector<std::uint8_t> good = Wav(1, 1, 8000, 16, {0, 0, 0, 0});
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  // 12 bytes of RIFF header and 24 of format chunk make 36, so the file ends just before the data
  // chunk.
  std::vector<std::uint8_t> noData(good.begin(), good.begin() + 36);
  // The size 12 covers "WAVE" and the 8-byte header of an empty data chunk.
  std::vector<std::uint8_t> noFormat = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0};
  std::vector<std::uint8_t> badAlign = good;
  // Byte 32 is the low byte of the frame size, which was 2 for 16-bit mono.
  badAlign[32] = 3;
  // With no samples the file is a bare 44-byte header. Bytes 40 to 43 hold the data size, and the
  // values set below make it 0x7FFFFFFF.
  std::vector<std::uint8_t> huge = Wav(1, 1, 8000, 16, {});
  // A data chunk that claims more than the cap and is really there would be
  // too big for a test; claiming it without the bytes is refused as truncated.
  huge[40] = 0xFF, huge[41] = 0xFF, huge[42] = 0xFF, huge[43] = 0x7F;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* problem;
  };
  // Each problem text is matched after the file name, so a case fails if the decoder stops for a
  // different reason. A size of 16 bits is valid for integers but refused for floats.
  const std::vector<Case> cases = {
      {"empty", {}, "not a WAV file"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV file"},
      {"truncated data", truncated, "truncated WAV: the 'data' chunk declares 4 bytes but only 3 remain"},
      {"no data chunk", noData, "no 'data' chunk"},
      {"no format chunk", noFormat, "no 'fmt ' chunk"},
      {"ADPCM", Wav(2, 1, 8000, 4, {0, 0}), "unsupported WAV encoding 2"},
      {"12-bit", Wav(1, 1, 8000, 12, {0, 0}), "unsupported sample size of 12 bits"},
      {"16-bit float", Wav(3, 1, 8000, 16, {0, 0}), "unsupported sample size of 16 bits for float samples"},
      {"no channels", Wav(1, 0, 8000, 16, {0, 0}), "bad channel count 0"},
      {"zero rate", Wav(1, 1, 0, 16, {0, 0}), "bad sample rate 0"},
      {"block size", badAlign, "block size 3 does not match 1 channels of 16 bits"},
      {"huge claim", huge, "truncated WAV"},
  };
  for (const Case& c : cases) {
    // Clearing per case makes the count of one below apply to this file alone.
    Log::ClearCaptured();
    WavData wav;
    EXPECT_FALSE(DecodeWav(c.file, wav, "sounds/bad.wav")) << c.what;
    // A refused file must not leave partly decoded samples behind.
    EXPECT_TRUE(wav.samples.empty()) << c.what;
    EXPECT_EQ(Count(LogLevel::Error), 1) << c.what << "\n" << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, std::string("sounds/bad.wav: ") + c.problem)) << c.what << "\n" << CapturedText();
  }
}

TEST_F(WavFiles, SixteenBitEncodingReadsBackWithinOneStep) {
  // The 2.0 lies outside the 16-bit range on purpose and must come back clamped to 1.
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, 0.25f, -0.125f};
  const std::vector<std::uint8_t> bytes = EncodeWav16(samples, 2, 11025);
  // A 44-byte header plus 8 samples of 2 bytes, 60 in all.
  ASSERT_EQ(bytes.size(), 44u + samples.size() * 2);
  WavData wav;
  ASSERT_TRUE(DecodeWav(bytes, wav, "round.wav"));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.frequency, 11025);
  EXPECT_EQ(wav.frameCount(), 4u);
  ASSERT_EQ(wav.samples.size(), samples.size());
  // The limit is applied at the top only, as no input lies below -1. Full scale cannot be exact,
  // since the largest 16-bit value reads back as 32767/32768, hence the tolerance of one step.
  for (std::size_t i = 0; i < samples.size(); ++i)
    EXPECT_NEAR(wav.samples[i], std::min(samples[i], 1.0f), 1.0f / 32767.0f) << i;
  EXPECT_TRUE(EncodeWav16(samples, 3, 11025).empty());  // not whole frames
  EXPECT_TRUE(Logged(LogLevel::Error, "EncodeWav16: inconsistent sound"));
}

class AudioClips : public testing_support::TestWorld {};

TEST_F(AudioClips, AClipFromWavKnowsItsSizeAndReadsAndWritesWrappingAround) {
  std::vector<float> samples;
  // Sample i has the value i/8, so a value read back reveals which position it came from.
  for (int i = 0; i < 8; ++i) samples.push_back(static_cast<float>(i) / 8.0f);  // 4 stereo frames
  // A rate of 4 makes the four frames last exactly one second. The caller owns the returned clip.
  std::unique_ptr<AudioClip> clip = AudioClip::FromWav(EncodeWav16(samples, 2, 4), "beep", "sounds/beep.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "beep");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 4);
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 1.0f);

  // Room for three stereo frames; offsets count frames, not floats, so frame 3 starts at float 6.
  std::vector<float> out(6);
  ASSERT_TRUE(clip->GetData(out, 3));  // frame 3, then frames 0 and 1
  const std::vector<float> expected = {6, 7, 0, 1, 2, 3};
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i] / 8.0f, 1e-4f) << i;
  // The first pair fills frame 3, floats 6 and 7. The second wraps to frame 0, floats 0 and 1,
  // which is why index 1 is checked below.
  ASSERT_TRUE(clip->SetData(std::vector<float>{-1.0f, -1.0f, -0.5f, -0.5f}, 3));
  EXPECT_FLOAT_EQ(clip->data()[6], -1.0f);
  EXPECT_FLOAT_EQ(clip->data()[1], -0.5f);
  // Valid offsets run from 0 to 3; one equal to the length is refused and does not wrap to the
  // start.
  EXPECT_FALSE(clip->GetData(out, 4));
  EXPECT_TRUE(Logged(LogLevel::Error, "AudioClip 'beep': GetData at sample 4 of a clip of 4 samples"));

  // Undecodable bytes give null, and the error names the path passed last rather than the clip
  // name.
  EXPECT_EQ(AudioClip::FromWav(std::vector<std::uint8_t>{1, 2, 3}, "bad", "sounds/bad.wav"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "sounds/bad.wav: not a WAV file"));
}

TEST_F(AudioClips, CreateMakesASilentClipInThePoolOrRefusesBadSizes) {
  AudioClip* clip = AudioClip::Create("silence", 100, 2, 44100);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), 100);
  // 100 frames of two channels are 200 floats.
  EXPECT_EQ(clip->data().size(), 200u);
  EXPECT_EQ(clip->data()[199], 0.0f);
  EXPECT_EQ(AudioClip::Create("none", 0, 1, 44100), nullptr);
  EXPECT_EQ(AudioClip::Create("wide", 10, 99, 44100), nullptr);
  // 2^30 frames of 8 channels are 2^33 samples, which wraps to 0 in 32 bits, so the size check
  // must not rely on a 32-bit product.
  EXPECT_EQ(AudioClip::Create("long", 1 << 30, 8, 44100), nullptr);
  // One error for each of the three refusals above.
  EXPECT_EQ(Count(LogLevel::Error), 3);
  EXPECT_TRUE(Logged(LogLevel::Error, "AudioClip.Create 'long': bad size"));
}

}  // namespace
