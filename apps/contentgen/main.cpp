// contentgen: the content builder. Generates the procedural content and packs
// the sources under content/ into the game's read-only data folder.
//   contentgen --content <content folder> --out <data folder>
// Exits 0 when the data folder is complete, 1 when a source is wrong (every
// problem is logged, naming the file), 2 for a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "content_builder.h"
#include "engine/core/log.h"

namespace {

const char* kUsage =
    "usage: contentgen --content <content folder> --out <data folder>\n"
    "Builds the bundles, resources and scenes of the data folder from the content sources.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string content, out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--content" || a == "--out") && i + 1 < args.size()) {
      (a == "--content" ? content : out) = args[++i];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "contentgen: unknown or incomplete option '%s'\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (content.empty() || out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  contentgen::ContentFiles files;
  if (!contentgen::CollectContent(content, &files)) {
    engine::Debug::LogError("contentgen: the content has errors; " + out + " was not updated");
    return 1;
  }
  contentgen::WriteReport report;
  if (!contentgen::WriteContent(out, files, &report)) return 1;
  engine::Debug::Log("contentgen: " + std::to_string(files.size()) + " files in " + out + " (" +
                     std::to_string(report.written) + " written, " + std::to_string(report.unchanged) +
                     " unchanged, " + std::to_string(report.removed) + " removed)");
  return 0;
}
