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
  std::string output;  // what it printed, log lines without their frame and time stamp
  std::string raw;     // what it printed, as printed
};

// A log line "[info] 000067 1.12s text" as "[info] text"; other lines as they are.
inline std::string WithoutStamps(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(pos, end - pos);
    pos = end;
    const std::size_t close = line.find("] ");
    if (!line.empty() && line[0] == '[' && close != std::string::npos && close < 10) {
      std::size_t i = close + 2, digits = 0;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i, ++digits;
      if (digits >= 6 && i < line.size() && line[i] == ' ') {
        std::size_t j = i + 1;
        while (j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == '.' || line[j] == '-')) ++j;
        if (j > i + 1 && j + 1 < line.size() && line[j] == 's' && line[j + 1] == ' ')
          line = line.substr(0, close + 2) + line.substr(j + 2);
      }
    }
    out += line;
  }
  return out;
}

inline RunResult RunCommand(const std::string& command) {
  const std::string cmd = command + " 2>&1";
  RunResult r;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), pipe)) r.raw += buf.data();
  r.output = WithoutStamps(r.raw);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace apps_tests
