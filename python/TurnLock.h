// A lock taken in the order it was asked for. A thread stepping a world takes
// the world's lock again straight after each step; with a plain mutex it may win
// every time, and a reader waiting in another thread would see the world only
// when the stepping ends. Taken in turn, the reader comes in after the step under
// way.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace trevolin {

class TTurnLock {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(Guard);
    const std::uint64_t turn = NextTurn++;
    TurnChanged.wait(guard, [&] { return Serving == turn; });
  }
  void unlock() {
    {
      const std::lock_guard<std::mutex> guard(Guard);
      ++Serving;
    }
    TurnChanged.notify_all();
  }

 private:
  std::mutex Guard;
  std::condition_variable TurnChanged;
  std::uint64_t NextTurn = 0;
  std::uint64_t Serving = 0;
};

}  // namespace trevolin
