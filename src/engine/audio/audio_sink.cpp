/*
 * Counts the frames and records the started sounds under one lock, so the mixing thread and
 * readers can overlap.
 */
#include "engine/audio/audio_sink.h"

namespace engine {

void NullAudioSink::Started(const PlayRecord& record) {
  std::lock_guard lock(mutex_);
  // At 4096 records the oldest 2048 go at once, so the erasing isn't repeated on every push.
  if (record_.size() >= kMaxRecords) record_.erase(record_.begin(), record_.begin() + kMaxRecords / 2);
  record_.push_back(record);
}

void NullAudioSink::Write(std::int64_t frames) {
  std::lock_guard lock(mutex_);
  frames_ += frames;
}

std::vector<PlayRecord> NullAudioSink::record() const {
  std::lock_guard lock(mutex_);
  return record_;
}

std::int64_t NullAudioSink::framesWritten() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

void NullAudioSink::Clear() {
  std::lock_guard lock(mutex_);
  record_.clear();
  frames_ = 0;
}

}  // namespace engine
