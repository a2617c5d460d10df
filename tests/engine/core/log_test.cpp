#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whatever a message carries (bytes of a damaged file), the log shows valid
// UTF-8, escaped where it has to be, and never more than a short line.
TEST(LogText, DamagedBytesAreEscapedAndLongLinesCut) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain text, 中文 and a tab\tand\nnew line", "plain text, 中文 and a tab\tand\nnew line"},
      {std::string("bad \xff\xfe bytes"), "bad \\xff\\xfe bytes"},
      {std::string("cut \xE4\xB8 sequence"), "cut \\xe4\\xb8 sequence"},
      {std::string("nul \0 and bell \a", 16), "nul \\x00 and bell \\x07"},
      {std::string("overlong \xC0\xAF"), "overlong \\xc0\\xaf"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::Log::Readable(c.in), c.out);
  const std::string huge(5 << 20, 'x');
  const std::string shown = engine::Log::Readable(huge);
  EXPECT_LE(shown.size(), engine::Log::kMaxLineBytes + 40);
  EXPECT_TRUE(shown.ends_with(" ... (" + std::to_string(huge.size() - engine::Log::kMaxLineBytes) + " more bytes)"))
      << shown.substr(shown.size() - 60);
  engine::Log::StartCapture();
  engine::Log::ClearCaptured();
  engine::Debug::LogError(std::string("file.json: \xff"));
  EXPECT_TRUE(engine::Log::CapturedExactly(engine::LogLevel::Error, "file.json: \\xff"));
  engine::Log::StopCapture();
}

}  // namespace
