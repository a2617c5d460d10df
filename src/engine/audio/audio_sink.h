// NullAudioSink: where the mixed sound goes when there is no audio device (and
// in every headless run). It throws the samples away but keeps a record of
// each sound that started (clip, start time, volume) for tests and tools.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace engine {

class NullAudioSink {
 public:
  void Started(const PlayRecord& record);
  void Write(std::int64_t frames);

  std::vector<PlayRecord> record() const;
  std::int64_t framesWritten() const;
  void Clear();

  // The record keeps at most this many entries (the oldest go first).
  static constexpr std::size_t kMaxRecords = 4096;

 private:
  mutable std::mutex mutex_;
  std::vector<PlayRecord> record_;
  std::int64_t frames_ = 0;
};

}  // namespace engine
