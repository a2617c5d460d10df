// The content build: reads the hand-written sources under content/, runs
// the generators that bundle manifests name, and lays everything out as the
// game's read-only data folder: AssetBundles/android/<bundle> (zip archives),
// Resources/ (the text tables under lockit/ and any resources/ files) and
// Scenes/ (scene files and list.json). The same sources give the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace contentgen {

// Data-folder path ("Scenes/main.json") to file contents, in path order.
using ContentFiles = std::map<std::string, std::vector<std::uint8_t>>;

// Builds every output file in memory. False when a source is wrong (each
// problem logged, naming the file); then `out` is incomplete.
bool CollectContent(const std::string& contentDir, ContentFiles* out);

struct WriteReport {
  int written = 0;    // files new or changed
  int unchanged = 0;  // files already holding the same bytes
  int removed = 0;    // stale files of earlier builds
};
// Writes the files below `outDir`, replacing only files whose bytes differ
// (each through a temporary file and a rename), and removes files in the
// folders the build owns (AssetBundles, Resources, Scenes) that it no longer
// makes. False with a logged error when a file can't be written.
bool WriteContent(const std::string& outDir, const ContentFiles& files, WriteReport* report);

}  // namespace contentgen
