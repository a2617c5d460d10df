// ScriptedInput: an input source that replays a plain-text list of timed
// events (pointer, mouse, key and text events) against the frame clock, for
// tests, demos and headless runs. The format is described in docs/input.md.
// A script with any bad line is rejected as a whole, with the line named.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"

namespace engine {

class ScriptedInput : public InputSource {
 public:
  struct Entry {
    double time = 0.0;  // unscaled seconds from the moment the script is added
    InputEvent event;
    int line = 0;
  };

  // Scripts larger than this are refused.
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  // Null (with one logged error naming the source, the line and the problem)
  // when the text is not a valid script.
  static std::shared_ptr<ScriptedInput> Parse(std::string_view text, std::string_view sourceName);
  // Null (with a logged error) when the file can't be read or is not valid.
  static std::shared_ptr<ScriptedInput> LoadFile(const std::string& path);

  const std::string& sourceName() const { return sourceName_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // The time of the last event.
  double duration() const { return entries_.empty() ? 0.0 : entries_.back().time; }
  // Every event has been handed out.
  bool finished() const { return next_ >= entries_.size(); }

  // The clock starts when the script is added to Input.
  void OnAdded() override;
  // Hands out the events whose time the unscaled clock has reached.
  void Poll(std::vector<InputEvent>& events) override;

  ScriptedInput(std::string sourceName, std::vector<Entry> entries);

 private:
  std::string sourceName_;
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
  double origin_ = 0.0;
};

}  // namespace engine
