#include "engine/render/render_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

class Pool {
 public:
  explicit Pool(int threads) { Resize(threads); }

  int count() const { return count_; }

  void Resize(int threads) {
    StopWorkers();
    count_ = std::clamp(threads, 1, 64);
    stop_ = false;
    std::uint64_t current;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current = generation_;
    }
    for (int i = 1; i < count_; ++i) workers_.emplace_back([this, current] { WorkerLoop(current); });
  }

  // The caller takes part; it returns once every job is done, without
  // waiting for workers that have not woken up yet (on a busy machine a
  // sleeping worker may take a while to be scheduled).
  void Run(int jobs, const std::function<void(int)>& job) {
    if (jobs <= 0) return;
    if (count_ == 1 || jobs == 1) {
      for (int i = 0; i < jobs; ++i) job(i);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      jobCount_ = jobs;
      next_.store(0);
      finished_.store(0);
      ++generation_;
      published_.store(generation_, std::memory_order_release);
    }
    wake_.notify_all();
    Drain(job);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_.load() == jobCount_ && inFlight_ == 0; });
    job_ = nullptr;  // a worker that wakes from now on finds nothing to do
  }

 private:
  void Drain(const std::function<void(int)>& job) {
    for (;;) {
      int i = next_.fetch_add(1);
      if (i >= jobCount_) break;
      job(i);
      if (finished_.fetch_add(1) + 1 == jobCount_) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
      }
    }
  }

  // `seen` is the generation current when the worker started: it waits for the next.
  void WorkerLoop(std::uint64_t seen) {
    for (;;) {
      // A frame starts several loops in a row: wait a little awake before
      // sleeping, so the next one starts at once.
      for (int spin = 0; spin < kSpins && published_.load(std::memory_order_acquire) == seen; ++spin) Pause();
      const std::function<void(int)>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        job = job_;
        if (!job) continue;  // that run is over already
        ++inFlight_;
      }
      Drain(*job);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--inFlight_ == 0) done_.notify_all();
      }
    }
  }

  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

  int count_ = 1;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* job_ = nullptr;
  int jobCount_ = 0;
  std::atomic<int> next_{0};
  std::atomic<int> finished_{0};
  int inFlight_ = 0;  // workers inside Drain
  std::uint64_t generation_ = 0;
  std::atomic<std::uint64_t> published_{0};  // generation_, for the workers' short wait awake
  bool stop_ = false;
  static constexpr int kSpins = 200;

  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }
};

int DefaultThreads() {
  unsigned hw = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(hw == 0 ? 1u : hw, 1u, 8u));
}

// Kept for the whole run: worker threads are never joined at exit.
Pool& ThePool() {
  static Pool* pool = new Pool(DefaultThreads());
  return *pool;
}

}  // namespace

int RenderThreads::threadCount() { return ThePool().count(); }

void RenderThreads::set_threadCount(int count) {
  count = std::clamp(count, 1, 64);
  if (count != ThePool().count()) ThePool().Resize(count);
}

void RenderThreads::ParallelFor(int count, const std::function<void(int)>& job) { ThePool().Run(count, job); }

}  // namespace engine
