// RunCommand: runs a command line through the shell for the tests of the
// command-line programs and keeps its exit code and everything it printed
// (standard error included).
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <string>

namespace apps_tests {

struct RunResult {
  int exitCode = -1;  // -1 when the command could not be started or did not exit
  std::string output;
};

inline RunResult RunCommand(const std::string& command) {
  const std::string cmd = command + " 2>&1";
  RunResult r;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace apps_tests
