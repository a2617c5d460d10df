// Opens arbitrary bytes as a zip archive held in memory and reads every entry.
#include <vector>

#include "engine/data/zip_archive.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<engine::ZipArchive> archive =
      engine::ZipArchive::OpenMemory(std::vector<uint8_t>(data, data + size), "fuzz.zip");
  if (!archive) return 0;
  archive->setMaxEntrySize(1 << 20);  // keeps inflation bombs quick
  for (const std::string& name : archive->names()) {
    if (!archive->Contains(name)) __builtin_trap();
    (void)archive->Read(name);
  }
  return 0;
}
