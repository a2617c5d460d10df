// ConfigData: the names of two preference keys (int flags, 0 when missing):
// the free first try of the try-a-step offer and the first-play guide.
#pragma once

struct ConfigData {
  static constexpr const char* zandrio_firstInTrybody = "zandrio_firstInTrybody";
  static constexpr const char* zandrio_firstInGame = "zandrio_firstInGame";
};
