#include "Interrupt.h"

#include <atomic>
#include <csignal>

namespace trevolin {

namespace {

// A signal handler may touch nothing but a lock-free atomic; the sweep's workers
// read it from their threads.
std::atomic<int> Received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
  if (Received.exchange(signal) != 0) {
    // The second signal: the files being finished are given up.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

}  // namespace

void CatchInterrupts() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGXFSZ, SIG_IGN);
}

int InterruptSignal() { return Received.load(); }

}  // namespace trevolin
