// The busy cursor while the run's steps are slow. Whether a step will be slow is
// told before it from the size of the world, so that the very first slow step
// shows it too, and after each step from how long that step took.
#pragma once

#include <chrono>
#include <cstdint>

namespace trevolin {

class TWorld;

class TBusyCursor {
 public:
  // A world of at least this many cells x agents is taken to step slowly: its
  // growth pass alone, one root per cell and agent, takes about half a second.
  static constexpr std::int64_t kSlowWorld = std::int64_t{1} << 29;

  ~TBusyCursor() { Show(false); }
  TBusyCursor() = default;
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

  // Steps that take at least this long are slow, and so are the steps after them.
  void SetSlowStep(std::chrono::milliseconds slow) { SlowStep = slow; }
  // Worlds of at least this many cells x agents step slowly.
  void SetSlowWorld(std::int64_t cellsTimesAgents) { SlowWorld = cellsTimesAgents; }

  // Shows the cursor if the coming step of world looks slow.
  void BeforeStep(const TWorld& world);
  // Learns from the step that took took; the cursor stays while slow steps
  // follow at once (running), for the arrow between them would only flicker.
  void AfterStep(const TWorld& world, std::chrono::milliseconds took, bool running);
  // The run waits for the user: the arrow again.
  void Hide() { Show(false); }

 private:
  bool LooksSlow(const TWorld& world) const;
  void Show(bool busy);

  std::chrono::milliseconds SlowStep{500};
  std::int64_t SlowWorld = kSlowWorld;
  bool LastStepSlow = false;
  bool Shown = false;
};

}  // namespace trevolin
