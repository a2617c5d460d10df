// craft: the game. Runs headless for a number of frames or seconds, or until
// the game quits, and prints its log.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/options.h"
#include "engine/platform/runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::RunOptions options;
  engine::ParseResult parsed = engine::ParseRunOptions(args, options);
  if (!parsed.ok) {
    std::fprintf(stderr, "craft: %s\n%s", parsed.error.c_str(), engine::RunOptionsUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(engine::RunOptionsUsage().c_str(), stdout);
    return 0;
  }
  engine::Runner runner(options);
  if (!runner.Setup()) {
    std::fprintf(stderr, "craft: the input script %s can't be used\n", options.inputFile.c_str());
    return 2;
  }
  int code = runner.Run([] { engine::Debug::Log("craft: started"); });
  engine::Debug::Log("craft: stopped after " + std::to_string(runner.framesRun()) + " frames");
  return code;
}
