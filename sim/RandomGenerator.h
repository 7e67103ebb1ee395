// The world's random numbers. A run seeded with a fixed number repeats exactly:
// every reseed then takes that seed instead of the clock, and the generator gives
// the same sequence with every compiler and standard library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trevolin {

class TRandomSource {
 public:
  virtual ~TRandomSource() = default;
  // Starts a new sequence (from the clock, unless the run is seeded).
  virtual void Randomize() = 0;
  // A uniform whole number in 0..n-1; 0 when n < 1.
  virtual std::int32_t Random(std::int32_t n) = 0;
  // A uniform real in [0, 1).
  virtual double RandomReal() = 0;
};

// Whether one raw 64-bit draw gives a whole number in 0..n-1 (n >= 1), and
// which: draws below 2^64 mod n are refused, so that every remainder of the rest
// is equally likely; a draw taken gives its remainder.
std::optional<std::int32_t> WholeFromDraw(std::uint64_t draw, std::int32_t n);

// xoshiro256** seeded through splitmix64.
class TRandomGenerator : public TRandomSource {
 public:
  // With a seed every Randomize restarts that seed's sequence; without one it
  // takes a fresh seed from the clock.
  explicit TRandomGenerator(std::optional<std::uint64_t> fixedSeed = std::nullopt);

  void Randomize() override;
  std::int32_t Random(std::int32_t n) override;
  double RandomReal() override;

  // The seed of the current sequence.
  std::uint64_t Seed() const { return CurrentSeed; }

  // Every field of the generator, for its state.
  template <class TSelf, class TCoder>
  static void Fields(TSelf& self, TCoder& code) {
    code(self.FixedSeed);
    code(self.CurrentSeed);
    code(self.State);
  }

 private:
  void SeedWith(std::uint64_t seed);
  std::uint64_t Next();

  std::optional<std::uint64_t> FixedSeed;
  std::uint64_t CurrentSeed = 0;
  std::uint64_t State[4] = {};
};

// A seed written as text: decimal digits only, 0..18446744073709551615; nothing
// for any other text.
std::optional<std::uint64_t> SeedFromText(const std::string& text);

}  // namespace trevolin
