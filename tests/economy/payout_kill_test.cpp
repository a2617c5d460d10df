// A payout killed at any moment: the game is started again and again in a
// child process that pays a reward into the coin counter and is killed
// (SIGKILL) at a random moment. Every restart must find either the old or
// the new total, never less and never the reward twice.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "economy/currency_counter.h"
#include "economy/rewarder.h"
#include "economy_test.h"
#include "engine/anim/particle_system.h"
#include "engine/core/transform.h"
#include "engine/data/atomic_file.h"
#include "engine/render/camera.h"
#include "support/effects/particles_attractor.h"

using engine::PlayerPrefs;

namespace {

constexpr int kReward = 25;

class PayoutKillTest : public economy_test::EconomyTest {
 protected:
  // One launch of the game: read the store from disk, pay the reward
  // through the queue with its particles, and run until it has landed.
  [[noreturn]] void Launch(int reportFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    engine::Log::SetSink(nullptr);
    engine::SetWritePauseForTests(std::chrono::microseconds(300));
    PlayerPrefs::Reload();
    // The camera only places the counter's target; it draws nothing.
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->set_enabled(false);
    auto* sparks = engine::GameObject::Create("Coin particles");
    sparks->SetActive(false);
    auto* ps = sparks->AddComponent<engine::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 0.0f;
    ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    ps->shape.enabled = false;
    sparks->transform()->set_position(engine::Vector3{0.0f, -1.0f, 4.0f});
    sparks->SetActive(true);
    auto* counterObject = engine::GameObject::Create("Coin counter");
    counterObject->SetActive(false);
    counterObject->AddComponent<Nivo::Effects::ParticlesAttractor>()->attractionCurve =
        engine::AnimationCurve::Linear(0.0f, 60.0f, 1.0f, 60.0f);
    counterObject->AddComponent<CurrencyCounter>()->particlesCam = camera;
    counterObject->SetActive(true);
    auto* rewarder = engine::GameObject::Create("Rewarder")->AddComponent<Rewarder>();
    rewarder->visuals = {RewarderBase::Visual{Currency::Coin, -1, ps}};
    rewarder->particlesDelay = 0.05f;
    Reward reward(Currency::Coin, kReward);
    rewarder->Give(&reward);
    const char stored = 1;
    if (write(reportFd, &stored, 1) != 1) _exit(4);
    for (int frame = 0; frame < 2000 && rewarder->isBusy(); ++frame) Step();
    _exit(rewarder->isBusy() ? 3 : 0);
  }

  // Starts a launch and kills it after `delay` (none: lets it finish);
  // `stored` receives how long the launch took to store the reward.
  int Run(std::chrono::microseconds delay, bool kill, std::chrono::microseconds* stored = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      Launch(fds[1]);
    }
    close(fds[1]);
    if (child < 0) return -1;
    if (kill) {
      std::this_thread::sleep_for(delay);
      ::kill(child, SIGKILL);
    } else if (stored) {
      char byte = 0;
      if (read(fds[0], &byte, 1) == 1)
        *stored = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  static int StoredCoins() {
    PlayerPrefs::Reload();
    return PlayerPrefs::GetInt("Coin", 0);
  }
};

TEST_F(PayoutKillTest, AKilledPayoutLeavesTheOldOrTheNewTotal) {
  PlayerPrefs::SetInt("Coin", 1000);
  ASSERT_TRUE(PlayerPrefs::Save());
  // One launch that finishes, to measure how long a payout takes and when
  // its reward is stored.
  const auto start = std::chrono::steady_clock::now();
  std::chrono::microseconds stored{0};
  const int status = Run({}, false, &stored);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the payout did not finish";
  int coins = StoredCoins();
  ASSERT_EQ(coins, 1000 + kReward);

  std::mt19937 rng(1704);
  int paid = 0, unpaid = 0;
  for (int round = 0; round < 200; ++round) {
    // Most kills land around the store's write; every fifth anywhere in the payout.
    const long long until = round % 5 == 4 ? span.count() : 2 * stored.count();
    const std::chrono::microseconds delay(std::uniform_int_distribution<long long>(0, until)(rng));
    Run(delay, true);
    const int now = StoredCoins();
    ASSERT_TRUE(now == coins || now == coins + kReward)
        << "round " << round << ": " << coins << " before, " << now << " after a kill at " << delay.count() << " us";
    (now == coins ? unpaid : paid) += 1;
    coins = now;
  }
  // The kills landed both before and after the reward was stored.
  EXPECT_GT(paid, 0);
  EXPECT_GT(unpaid, 0);
}

}  // namespace
