// The pre-parsed form of a table: a round trip keeps keys, order and
// variants; every truncation and corruption fails without touching the table.
#include <gtest/gtest.h>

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

// The entry count of a file, as its first four bytes hold it.
void SetCount(std::vector<std::uint8_t>& bytes, std::int32_t count) {
  const auto v = static_cast<std::uint32_t>(count);
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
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

TEST_F(TextBinaryTest, FileIsTheCountThenTheStrings) {
  // A table of two variants, written out by hand: the count, then each key
  // and text as a 7-bit-group length and the bytes.
  TextLocale small;
  ASSERT_TRUE(small.LoadLanguageData("Key;English\nhi_v1;Hello\nhi_v2;\nlong;" + std::string(200, 'x'), "english", true));
  std::vector<std::uint8_t> expected = {3, 0, 0, 0, 2, 'h', 'i', 5, 'H', 'e', 'l', 'l', 'o', 2, 'h', 'i', 0,
                                        4, 'l', 'o', 'n', 'g', 0xC8, 0x01};
  expected.insert(expected.end(), 200, 'x');
  EXPECT_EQ(small.ToBinary(), expected);
  // A file made by hand to that layout loads.
  TextLocale loaded;
  ASSERT_TRUE(loaded.LoadLanguageDataBin(expected, "english"));
  EXPECT_EQ(ContentsOf(loaded), ContentsOf(small));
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

TEST_F(TextBinaryTest, EveryFlippedByteFailsCleanlyOrReadsAWholeTable) {
  // Without a checksum a flipped text byte may still read; whatever the flip,
  // the read either fails leaving the table alone or yields a whole table.
  int failed = 0;
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    std::vector<std::uint8_t> bad = bytes_;
    bad[i] ^= 0x5A;
    TextLocale locale = Sentinel();
    const Contents before = ContentsOf(locale);
    if (!locale.LoadLanguageDataBin(bad, "chinesesimplified", "test_bin")) {
      EXPECT_EQ(ContentsOf(locale), before) << "byte " << i;
      ++failed;
    } else {
      std::size_t variants = 0;
      for (const auto& [key, texts] : ContentsOf(locale)) variants += texts.size();
      EXPECT_EQ(variants, 7u) << "byte " << i;
    }
    if (i < 4) {
      EXPECT_NE(failed, 0) << "a flipped count byte " << i << " must fail";
    }
  }
  EXPECT_GT(failed, 4);
}

TEST_F(TextBinaryTest, MalformedFiles) {
  struct Case {
    const char* name;
    std::int32_t count;
    std::vector<std::uint8_t> entries;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"negative count", -1, {1, 'k', 1, 'x'}, "negative entry count -1"},
      {"string runs past the end", 1, {1, 'k', 9, 'x'}, "runs past the end"},
      {"length never ends", 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "too long"},
      {"not UTF-8", 1, {1, 0xC3, 1, 'x'}, "not UTF-8"},
      {"bytes after the last entry", 1, {1, 'k', 1, 'x', 0}, "after the last entry"},
      {"more entries than bytes", 3, {1, 'k', 1, 'x'}, "can't fit"},
      {"huge count", 0x7FFFFFFF, {1, 'k', 1, 'x'}, "can't fit"},
  };
  for (const Case& c : cases) {
    engine::Log::ClearCaptured();
    std::vector<std::uint8_t> bytes(4, 0);
    SetCount(bytes, c.count);
    bytes.insert(bytes.end(), c.entries.begin(), c.entries.end());
    EXPECT_TRUE(Fails(bytes)) << c.name;
    EXPECT_TRUE(Logged(LogLevel::Error, c.problem)) << c.name;
  }
}

TEST_F(TextBinaryTest, EmptyTableRoundTrips) {
  TextLocale empty;
  ASSERT_TRUE(empty.LoadLanguageData("Key;English", "english", true));
  TextLocale copy = Sentinel();
  ASSERT_TRUE(copy.LoadLanguageDataBin(empty.ToBinary(), "english"));
  EXPECT_TRUE(ContentsOf(copy).empty());
}

}  // namespace
