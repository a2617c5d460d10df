/*
 * Builds zip archives in memory or on disk, opens them again and checks that names, contents and
 * errors come out as expected. Most tests share one set of sample entries and work in a temporary
 * folder made for each test. Bad input is made by truncating good archives or patching their bytes
 * at known offsets. The log is captured throughout, and a failure must produce exactly one error,
 * so captured messages have to be cleared between failures within a test.
 */
#include "engine/data/zip_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ZipArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetSink(nullptr);
    Log::StartCapture();
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which
    // afterwards holds the real folder path.
    std::string pattern = (fs::temp_directory_path() / "zip_archive_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Gives the same bytes for the same size and seed, and they hardly compress. The top byte is taken
// because the low bits of such a generator repeat after short cycles.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

// The mix covers short text, noise, a long run of one value that compresses well, and an entry
// with no bytes. Order matters, since names() is compared against it.
const ZipEntries& SampleEntries() {
  static const ZipEntries entries = {
      {"scene.json", Bytes(R"({"objects": []})")},
      {"textures/wood.png", Noise(5000, 1)},
      {"models/cup.glb", std::vector<uint8_t>(100000, 7)},
      {"empty.txt", {}},
  };
  return entries;
}

// A file that cannot be opened gives an empty vector, not a failure.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A failed ASSERT here ends only this helper; the calling test carries on. "textures" must not be
// found, because it is just the folder part of an entry name and was never added itself.
void ExpectHoldsSample(const ZipArchive& archive) {
  std::vector<std::string> expectedNames;
  for (const auto& [name, bytes] : SampleEntries()) expectedNames.push_back(name);
  EXPECT_EQ(archive.names(), expectedNames);
  for (const auto& [name, bytes] : SampleEntries()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(archive.Contains(name));
    const std::optional<std::vector<uint8_t>> read = archive.Read(name);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
  }
  EXPECT_FALSE(archive.Contains("textures"));
  EXPECT_FALSE(archive.Contains("missing.json"));
}

// Counts every captured error, not only those matching the text, so call Log::ClearCaptured()
// before provoking a second failure in the same test.
void ExpectOneError(std::string_view text) {
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 1);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, text)) << "missing: " << text;
}

TEST_F(ZipArchiveTest, WrittenArchiveReadsBackFromFileAndFromMemory) {
  const std::string path = Path("bundle.zip");
  ASSERT_TRUE(WriteZip(path, SampleEntries()));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary file is left";

  const std::unique_ptr<ZipArchive> fromFile = ZipArchive::OpenFile(path);
  ASSERT_NE(fromFile, nullptr);
  ExpectHoldsSample(*fromFile);

  const std::unique_ptr<ZipArchive> fromMemory = ZipArchive::OpenMemory(ReadFile(path), "bundle (memory)");
  ASSERT_NE(fromMemory, nullptr);
  ExpectHoldsSample(*fromMemory);
  // Checked before the missing entry is read below, as that read logs an error of its own.
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 0);

  EXPECT_FALSE(fromMemory->Read("missing.json").has_value());
  ExpectOneError("bundle (memory): no entry 'missing.json'");

  // An archive with no entries is valid and opens, unlike the zero-byte input that
  // DamagedArchivesFailWithOneError expects to be refused.
  const std::unique_ptr<ZipArchive> empty = ZipArchive::OpenMemory(*BuildZip({}), "empty.zip");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->names().empty());
}

TEST_F(ZipArchiveTest, OutputIsTheSameWhateverTheTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  const std::string savedTz = saved ? saved : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::optional<std::vector<uint8_t>> utc = BuildZip(SampleEntries());
  // Zip timestamps are usually local time, so a zone nine hours ahead of UTC would change the
  // bytes if the clock or zone leaked into them.
  setenv("TZ", "JST-9", 1);
  tzset();
  const std::optional<std::vector<uint8_t>> tokyo = BuildZip(SampleEntries());
  const std::optional<std::vector<uint8_t>> again = BuildZip(SampleEntries());
  // The zone is restored before any ASSERT, because a failing ASSERT leaves the function and later
  // tests would run in the wrong zone.
  if (saved) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  ASSERT_TRUE(utc && tokyo && again);
  EXPECT_EQ(*utc, *tokyo);
  EXPECT_EQ(*tokyo, *again);

  const std::string path = Path("bundle.zip");
  ASSERT_TRUE(WriteZip(path, SampleEntries()));
  EXPECT_EQ(ReadFile(path), *again);
}

TEST_F(ZipArchiveTest, RewritingReplacesTheArchiveAndFailuresLeaveItAlone) {
  const std::string path = Path("bundle.zip");
  ASSERT_TRUE(WriteZip(path, {{"a.txt", Bytes("first")}}));
  // The second write replaces the archive and does not merge into it: at the end only b.txt is
  // listed.
  ASSERT_TRUE(WriteZip(path, {{"b.txt", Bytes("second")}}));
  const std::vector<uint8_t> good = ReadFile(path);

  EXPECT_FALSE(WriteZip(path, {{"c.txt", Bytes("1")}, {"c.txt", Bytes("2")}}));
  ExpectOneError("duplicate entry 'c.txt'");
  EXPECT_EQ(ReadFile(path), good);
  // Still one file in the folder, so the refused write left no partial output beside the archive.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  Log::ClearCaptured();
  EXPECT_FALSE(WriteZip(Path("no/such/folder/bundle.zip"), {{"a.txt", Bytes("x")}}));
  ExpectOneError("no/such/folder/bundle.zip");

  const std::unique_ptr<ZipArchive> archive = ZipArchive::OpenFile(path);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->names(), std::vector<std::string>{"b.txt"});
}

TEST_F(ZipArchiveTest, DamagedArchivesFailWithOneError) {
  const std::vector<uint8_t> good = *BuildZip(SampleEntries());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // A zip's directory and end record sit at the end of the file. Half the file loses both, and
  // dropping 10 bytes cuts into the 22-byte end record.
  const Case cases[] = {
      {"empty.zip", {}},
      {"noise.zip", Noise(3000, 9)},
      {"half.zip", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"short.zip", std::vector<uint8_t>(good.begin(), good.end() - 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::ClearCaptured();
    EXPECT_EQ(ZipArchive::OpenMemory(c.bytes, c.name), nullptr);
    ExpectOneError(std::string(c.name) + ": cannot open zip archive");
  }

  Log::ClearCaptured();
  EXPECT_EQ(ZipArchive::OpenFile(Path("missing.zip")), nullptr);
  ExpectOneError("missing.zip: cannot open zip archive");
}

// Offset of the first central directory header.
size_t CentralDirectory(const std::vector<uint8_t>& zip) {
  // Looks for the signature PK\1\2. Writing the bound as i + 4 <= size avoids unsigned underflow
  // on inputs under four bytes. A result of 0 means not found, since a local header comes before
  // the directory in an archive with entries.
  for (size_t i = 0; i + 4 <= zip.size(); ++i)
    if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2) return i;
  return 0;
}

// Overwrites four existing bytes in little-endian order, as zip headers store numbers: 10 becomes
// 0A 00 00 00. The vector must already reach at + 3.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST_F(ZipArchiveTest, EntriesThatLieOrBreakTheCapAreRefused) {
  // One deflated entry of 100000 zeros; its declared size is then changed in
  // both headers.
  const std::vector<uint8_t> good = *BuildZip({{"data.bin", std::vector<uint8_t>(100000, 0)}});
  const size_t central = CentralDirectory(good);
  ASSERT_GT(central, 0u);

  std::vector<uint8_t> understated = good;
  // The uncompressed size is at offset 22 of a local header and offset 24 of a central one. Both
  // now say 10 while the data still inflates to 100000, so opening succeeds and only Read can
  // notice.
  Put32(understated, 22, 10);
  Put32(understated, central + 24, 10);
  std::unique_ptr<ZipArchive> archive = ZipArchive::OpenMemory(understated, "lying.zip");
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->Read("data.bin").has_value());
  ExpectOneError("lying.zip: entry 'data.bin'");

  // A flipped byte in the compressed data fails its checksum.
  Log::ClearCaptured();
  std::vector<uint8_t> corrupt = *BuildZip({{"noise.bin", Noise(20000, 3)}});
  // With a single entry of 20000 noise bytes, half the directory's offset falls well inside the
  // compressed data, clear of the headers.
  corrupt[CentralDirectory(corrupt) / 2] ^= 0x55;
  archive = ZipArchive::OpenMemory(corrupt, "corrupt.zip");
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->Read("noise.bin").has_value());
  ExpectOneError("corrupt.zip: entry 'noise.bin'");

  Log::ClearCaptured();
  archive = ZipArchive::OpenMemory(good, "big.zip");
  ASSERT_NE(archive, nullptr);
  // The limit is inclusive and applies at each Read: 100000 bytes fail against 99999, then pass on
  // the same open archive once the limit equals the size.
  archive->setMaxEntrySize(99999);
  EXPECT_FALSE(archive->Read("data.bin").has_value());
  ExpectOneError("big.zip: entry 'data.bin' declares 100000 bytes, more than the limit of 99999");
  archive->setMaxEntrySize(100000);
  EXPECT_EQ(archive->Read("data.bin")->size(), 100000u);
}

}  // namespace
}  // namespace engine
