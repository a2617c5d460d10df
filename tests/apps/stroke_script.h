// Input scripts of drag strokes, made ready for a headless run of the game:
// every position scaled for a smaller screen of the same shape (drag
// positions move by screen widths, so the strokes stay the same) and every
// time moved later by a shift.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apps_tests {

inline std::string ScaledScript(const std::string& path, double factor, double shiftSeconds = 0.0) {
  std::ifstream in(path);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty() && w[0][0] != '#') {
      if (shiftSeconds != 0.0) w[0] = std::to_string(std::stod(w[0]) + shiftSeconds);
      if (w.size() >= 5 && (w[1] == "down" || w[1] == "move")) {
        w[3] = std::to_string(std::stod(w[3]) * factor);
        w[4] = std::to_string(std::stod(w[4]) * factor);
      }
    }
    for (std::size_t i = 0; i < w.size(); ++i) out << (i ? " " : "") << w[i];
    out << "\n";
  }
  return out.str();
}

}  // namespace apps_tests
