/*
 * Feeds the mixer's sound either to an SDL device or, without one, to a worker thread that mixes
 * as far as the game clock and reports the frame count to a null sink. One static OutputState
 * holds the mixer, the device, the worker and the capture buffer, and both routes mix through
 * MixInto, which also fills the capture. Start picks the route, Attach hooks EndFrame to the end
 * of a world's frames, and Shutdown stops whichever thread is mixing before it writes the capture.
 * captureMutex guards the capture fields, workerMutex the worker's progress.
 */
#include "engine/audio/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/atomic_file.h"
#include "engine/data/wav_codec.h"

namespace engine {
namespace {

class AudioHooks final : public Object {
 public:
  AudioHooks() : Object("Audio") {}
  const char* TypeName() const override { return "AudioHooks"; }
  void OnFrameEnd() { AudioOutput::EndFrame(); }
};

// The largest run the worker mixes at once: 2500 frames due become blocks of 1024, 1024 and 452.
constexpr std::int64_t kBlockFrames = 1024;

struct OutputState {
  AudioMixer mixer{AudioOutput::kSampleRate};
  NullAudioSink sink;
  AudioOutput::Settings settings;
  SDL_AudioDeviceID device = 0;
  bool audioSubsystem = false;

  std::mutex captureMutex;
  std::vector<float> capture;
  bool capturing = false;
  // Set by the first block that doesn't fit and kept until the next Start, so the capture ends
  // there and doesn't resume after a gap.
  bool captureFull = false;

  // The mixer thread of the null sink.
  std::thread worker;
  std::mutex workerMutex;
  std::condition_variable workerWake;
  // Frame positions counted from the last reset in Attach: how far the mix should go and, in the
  // next field, how far it has got. Both change only under workerMutex, and the worker has work
  // while target is the larger.
  std::int64_t target = 0;
  std::int64_t mixedTo = 0;
  bool quit = false;

  Ref<AudioHooks> hooks;
  std::vector<AudioSource*> sources;
  bool toldNoListener = false;

  // Joins the worker before the members it uses are destroyed; a std::thread destroyed while
  // joinable would end the process.
  ~OutputState() { StopWorker(); }

  void StopWorker() {
    if (!worker.joinable()) return;
    {
      std::lock_guard lock(workerMutex);
      quit = true;
    }
    workerWake.notify_all();
    worker.join();
    quit = false;
  }
};

OutputState& S() {
  static OutputState state;
  return state;
}

void Capture(OutputState& s, std::span<const float> samples) {
  std::lock_guard lock(s.captureMutex);
  if (!s.capturing || s.captureFull) return;
  if (s.capture.size() + samples.size() > kMaxWavSampleValues) {
    s.captureFull = true;
    return;
  }
  s.capture.insert(s.capture.end(), samples.begin(), samples.end());
}

void MixInto(OutputState& s, std::span<float> out) {
  s.mixer.Mix(out);
  Capture(s, out);
}

// Runs on SDL's audio thread. SDL gives the length in bytes, so 1024 stereo frames of 4-byte
// floats arrive as 8192 and become a span of 2048 samples.
void DeviceCallback(void* /*user*/, Uint8* stream, int length) {
  OutputState& s = S();
  MixInto(s, std::span<float>(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float)));
}

void WorkerLoop(OutputState* s) {
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames * AudioMixer::kChannels));
  std::unique_lock lock(s->workerMutex);
  for (;;) {
    s->workerWake.wait(lock, [s] { return s->quit || s->target > s->mixedTo; });
    if (s->quit) return;
    const std::int64_t target = s->target;
    std::int64_t at = s->mixedTo;
    // Mixing runs unlocked on copies of the positions; AdvanceTo is asleep meanwhile and sees
    // progress only once mixedTo is stored.
    lock.unlock();
    while (at < target) {
      const std::int64_t n = std::min(kBlockFrames, target - at);
      std::span<float> out(block.data(), static_cast<std::size_t>(n * AudioMixer::kChannels));
      MixInto(*s, out);
      s->sink.Write(n);
      at += n;
    }
    lock.lock();
    s->mixedTo = at;
    s->workerWake.notify_all();
  }
}

// Mixes on the mixer thread up to `target` frames and waits for it.
void AdvanceTo(OutputState& s, std::int64_t target) {
  if (!s.worker.joinable()) s.worker = std::thread(WorkerLoop, &s);
  std::unique_lock lock(s.workerMutex);
  if (target <= s.target) return;
  s.target = target;
  s.workerWake.notify_all();
  // Waiting here keeps the calling thread from changing the mixer halfway through a mix, which
  // would make the output depend on thread timing.
  s.workerWake.wait(lock, [&s, target] { return s.mixedTo >= target; });
}

// Turns the unscaled game time into an output frame: 0.5 s is frame 24000. Rounding the total, not
// each step, keeps errors from adding up.
std::int64_t FrameClock() {
  return std::llround(Time::unscaledTimeAsDouble() * AudioOutput::kSampleRate);
}

// SDL's sound back-ends print to the terminal when there is nothing to open,
// so look first: a sound server's socket or a sound card.
bool SomethingToOpen() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  std::error_code ec;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(runtime);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
      return true;
  }
  std::ifstream cards("/proc/asound/cards");
  if (!cards) return false;
  std::string text((std::istreambuf_iterator<char>(cards)), std::istreambuf_iterator<char>());
  return !text.empty() && text.find("no soundcards") == std::string::npos;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

void AudioOutput::Start(const Settings& settings) {
  OutputState& s = S();
  s.settings = settings;
  {
    std::lock_guard lock(s.captureMutex);
    s.capturing = !settings.capturePath.empty();
    s.captureFull = false;
    s.capture.clear();
  }
  if (!settings.tryDevice || s.device) return;
  std::string reason;
  if (!SomethingToOpen()) {
    reason = "no sound card or sound server found";
  } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
  } else {
    s.audioSubsystem = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = DeviceCallback;
    SDL_AudioSpec have{};
    // Zero allowed changes makes SDL convert to the requested format, so the callback can count on
    // 48 kHz floats whatever the hardware takes.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!s.device) reason = SDL_GetError();
  }
  if (!s.device) {
    if (s.audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioSubsystem = false;
    Debug::Log("Audio: no audio device (" + (reason.empty() ? std::string("none found") : reason) +
               "); the game runs without sound, mixing into a null sink");
    return;
  }
  // SDL opens a device paused, so the started-voice hook is removed before the next call lets the
  // callback thread mix.
  s.mixer.set_onVoiceStarted(nullptr);
  SDL_PauseAudioDevice(s.device, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  Debug::Log(std::string("Audio: playing through the ") + (driver ? driver : "default") + " audio device");
}

bool AudioOutput::Shutdown() {
  OutputState& s = S();
  // Both mixing threads must be finished before the capture is taken, or their last blocks would
  // be missing from the file.
  if (s.device) {
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
  if (s.audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.audioSubsystem = false;
  s.StopWorker();
  std::vector<float> samples;
  bool full = false;
  {
    std::lock_guard lock(s.captureMutex);
    if (!s.capturing) return true;
    // Swapping moves the samples out under the lock, and the slow encoding and writing happen
    // without it.
    samples.swap(s.capture);
    full = s.captureFull;
    s.capturing = false;
  }
  const std::string& path = s.settings.capturePath;
  // What the file holds, for checking it by tool.
  for (const PlayRecord& r : s.sink.record())
    Debug::Log("Audio: '" + r.clip + "' started at " + Seconds(r.startTime) + " s, volume " + Seconds(r.volume));
  if (full)
    Debug::LogWarning("Audio: the mixed output was too long to keep; " + path + " holds its first " +
                      Seconds(static_cast<double>(samples.size()) / AudioMixer::kChannels / kSampleRate) + " s");
  std::vector<std::uint8_t> wav = EncodeWav16(samples, AudioMixer::kChannels, kSampleRate);
  std::string error;
  if (wav.empty() || !ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()),
                                            "", nullptr, &error)) {
    Debug::LogError("Audio: the mixed output could not be written to " + path + (error.empty() ? "" : ": " + error));
    return false;
  }
  Debug::Log("Audio: " + Seconds(static_cast<double>(samples.size()) / AudioMixer::kChannels / kSampleRate) +
             " s of mixed output written to " + path);
  return true;
}

AudioMixer& AudioOutput::mixer() { return S().mixer; }

bool AudioOutput::usingDevice() { return S().device != 0; }

std::vector<PlayRecord> AudioOutput::record() { return S().sink.record(); }

std::vector<float> AudioOutput::captured() {
  OutputState& s = S();
  std::lock_guard lock(s.captureMutex);
  return s.capture;
}

std::int64_t AudioOutput::ScheduleFrame() {
  OutputState& s = S();
  // With a device, a sound starts at the mixer's own position. Without one it starts at the frame
  // clock, which is also where this frame's EndFrame stops mixing, so its first samples are mixed
  // in the next frame.
  return s.device ? s.mixer.framesMixed() : FrameClock();
}

void AudioOutput::Attach() {
  OutputState& s = S();
  if (s.hooks) return;
  // A new world: what the last one played is gone.
  World& world = World::Get();
  auto* hooks = world.CreateAsset<AudioHooks>();
  world.onFrameEnd.Add(hooks, &AudioHooks::OnFrameEnd);
  s.hooks = hooks;
  s.sources.clear();
  s.toldNoListener = false;
  if (!s.device) {
    // The worker is idle outside AdvanceTo, and the lock makes the restart from frame 0 visible to
    // it.
    std::lock_guard lock(s.workerMutex);
    s.mixer.Clear();
    s.target = 0;
    s.mixedTo = 0;
  }
  s.sink.Clear();
  if (!s.device) s.mixer.set_onVoiceStarted([](const PlayRecord& r) { S().sink.Started(r); });
}

void AudioOutput::RegisterSource(AudioSource* source) {
  // Attach comes first because in a new world it empties the list this source is about to join.
  Attach();
  std::vector<AudioSource*>& list = S().sources;
  if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
}

void AudioOutput::UnregisterSource(AudioSource* source) { std::erase(S().sources, source); }

// The order matters: listener settings and the sources' distance gains reach the mixer before
// AdvanceTo runs, so without a device this frame's mix uses this frame's positions.
void AudioOutput::EndFrame() {
  OutputState& s = S();
  AudioListener* listener = AudioListener::current();
  s.mixer.SetListener(listener != nullptr, AudioListener::volume(), AudioListener::pause());
  for (AudioSource* source : s.sources) source->SyncWithListener();
  if (!listener && !s.sources.empty() && !s.toldNoListener) {
    s.toldNoListener = true;
    Debug::Log("Audio: no AudioListener is enabled, so nothing is heard");
  }
  if (!s.device) AdvanceTo(s, FrameClock());
}

}  // namespace engine
