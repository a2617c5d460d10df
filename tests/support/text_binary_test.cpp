// The pre-parsed form of a table: a round trip keeps keys, order and
// variants; every truncation and corruption fails without touching the table.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "support/text/text_locale.h"

namespace {

using engine::LogLevel;
using Nivo::Txt::TextLocale;

using Contents = std::vector<std::pair<std::string, std::vector<std::string>>>;

Contents ContentsOf(const TextLocale& locale) {
  Contents out;
  if (!locale.textTable) return out;
  for (const auto& [key, info] : locale.textTable->entries()) out.emplace_back(key, info.textList);
  return out;
}

const char* kTable =
    "Key;English;ChineseSimplified\n"
    "title;Title;标题\n"
    "greeting_v1;Hi;嗨\n"
    "greeting_v2;Hey;嘿\n"
    "multi;a;第一行\\n第二行\n"
    "empty;x;\n"
    "dup;x;一\n"
    "dup;x;二\n";

// A table to check that failed reads leave alone.
TextLocale Sentinel() {
  TextLocale locale;
  locale.LoadLanguageData("Key;English\nkeep;me", "english", true);
  return locale;
}

// Sets the payload checksum so that the other checks are reached.
void Reseal(std::vector<std::uint8_t>& bytes) {
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, bytes.data() + 20, static_cast<uInt>(bytes.size() - 20)));
  for (int i = 0; i < 4; ++i) bytes[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
}

class TextBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ClearCaptured();
    engine::Log::StartCapture();
    ASSERT_TRUE(source_.LoadLanguageData(kTable, "chinesesimplified", true));
    bytes_ = source_.ToBinary();
  }
  void TearDown() override { engine::Log::StopCapture(); }
  static bool Logged(LogLevel level, std::string_view text) { return engine::Log::CapturedContains(level, text); }
  bool Fails(const std::vector<std::uint8_t>& bytes) {
    TextLocale locale = Sentinel();
    const Contents before = ContentsOf(locale);
    const bool ok = locale.LoadLanguageDataBin(bytes, "chinesesimplified", "test_bin");
    EXPECT_EQ(ContentsOf(locale), before);
    return !ok;
  }

  TextLocale source_;
  std::vector<std::uint8_t> bytes_;
};

TEST_F(TextBinaryTest, RoundTripKeepsKeysOrderAndVariants) {
  TextLocale copy;
  ASSERT_TRUE(copy.LoadLanguageDataBin(bytes_, "ignored"));
  EXPECT_EQ(ContentsOf(copy), ContentsOf(source_));
  EXPECT_EQ(*copy.GetText("multi"), "第一行\n第二行");
  // Written again, the bytes are the same.
  EXPECT_EQ(copy.ToBinary(), bytes_);
}

TEST_F(TextBinaryTest, HeaderFields) {
  ASSERT_GE(bytes_.size(), 20u);
  EXPECT_EQ(std::string(bytes_.begin(), bytes_.begin() + 4), "LKIT");
  EXPECT_EQ(bytes_[4] | (bytes_[5] << 8), 1);  // version
  EXPECT_EQ(bytes_[8], 7);                     // one entry per variant
  const std::size_t length = bytes_[12] | (bytes_[13] << 8) | (bytes_[14] << 16) | (bytes_[15] << 24);
  EXPECT_EQ(length, bytes_.size() - 20);
}

TEST_F(TextBinaryTest, EveryTruncationFailsCleanly) {
  for (std::size_t n = 0; n < bytes_.size(); ++n) {
    engine::Log::ClearCaptured();
    const std::vector<std::uint8_t> cut(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_TRUE(Fails(cut)) << "cut at " << n;
    if (n > 0) {
      EXPECT_EQ(engine::Log::CapturedCount(LogLevel::Error), 1) << "cut at " << n;
    }
  }
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> Corrupt pre-parsed text table test_bin: "));
}

TEST_F(TextBinaryTest, EveryFlippedByteFails) {
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    std::vector<std::uint8_t> bad = bytes_;
    bad[i] ^= 0x5A;
    EXPECT_TRUE(Fails(bad)) << "byte " << i;
  }
}

TEST_F(TextBinaryTest, SealedButMalformedPayloads) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> payload;
    std::uint32_t count;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"string runs past the end", {1, 'k', 9, 'x'}, 1, "runs past the end"},
      {"length never ends", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, "too long"},
      {"not UTF-8", {1, 0xC3, 1, 'x'}, 1, "not UTF-8"},
      {"bytes after the last entry", {1, 'k', 1, 'x', 0}, 1, "after the last entry"},
      {"more entries than bytes", {1, 'k', 1, 'x'}, 3, "can't fit"},
  };
  for (const Case& c : cases) {
    engine::Log::ClearCaptured();
    std::vector<std::uint8_t> bytes(bytes_.begin(), bytes_.begin() + 20);
    bytes.insert(bytes.end(), c.payload.begin(), c.payload.end());
    for (int i = 0; i < 4; ++i) {
      bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.count >> (8 * i));
      bytes[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.payload.size() >> (8 * i));
    }
    Reseal(bytes);
    EXPECT_TRUE(Fails(bytes)) << c.name;
    EXPECT_TRUE(Logged(LogLevel::Error, c.problem)) << c.name;
  }
}

TEST_F(TextBinaryTest, WrongMagicAndVersion) {
  std::vector<std::uint8_t> magic = bytes_;
  magic[0] = 'X';
  EXPECT_TRUE(Fails(magic));
  EXPECT_TRUE(Logged(LogLevel::Error, "bad magic"));
  std::vector<std::uint8_t> version = bytes_;
  version[4] = 2;
  EXPECT_TRUE(Fails(version));
  EXPECT_TRUE(Logged(LogLevel::Error, "unsupported version 2"));
}

TEST_F(TextBinaryTest, EmptyTableRoundTrips) {
  TextLocale empty;
  ASSERT_TRUE(empty.LoadLanguageData("Key;English", "english", true));
  TextLocale copy = Sentinel();
  ASSERT_TRUE(copy.LoadLanguageDataBin(empty.ToBinary(), "english"));
  EXPECT_TRUE(ContentsOf(copy).empty());
}

}  // namespace
