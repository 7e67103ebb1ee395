/*
 * Draws random numbers from four 64-bit state words. Seeding spreads one seed over them, and each
 * raw draw moves them on one step. Whole numbers and reals use up the same sequence, so a
 * repeatable run depends on the order of calls too.
 */
#include "RandomGenerator.h"

#include <charconv>
#include <chrono>

namespace trevolin {

namespace {

// k must lie in 1..63, as a shift by 64 is undefined.
std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

TRandomGenerator::TRandomGenerator(std::optional<std::uint64_t> fixedSeed)
    : FixedSeed(fixedSeed) {
  Randomize();
}

void TRandomGenerator::Randomize() { SeedWith(FixedSeed ? *FixedSeed : ClockSeed()); }

void TRandomGenerator::SeedWith(std::uint64_t seed) {
  CurrentSeed = seed;
  std::uint64_t mix = seed;
  // Each call advances mix, so the words differ even for seed 0; an all-zero state would stay zero
  // forever.
  for (std::uint64_t& word : State) word = SplitMix64(mix);
}

std::uint64_t TRandomGenerator::Next() {
  const std::uint64_t result = RotateLeft(State[1] * 5, 7) * 9;
  const std::uint64_t t = State[1] << 17;
  State[2] ^= State[0];
  State[3] ^= State[1];
  State[1] ^= State[2];
  State[0] ^= State[3];
  State[2] ^= t;
  State[3] = RotateLeft(State[3], 45);
  return result;
}

std::optional<std::int32_t> WholeFromDraw(std::uint64_t draw, std::int32_t n) {
  const std::uint64_t range = static_cast<std::uint64_t>(n);
  // The unsigned 0 - range is 2^64 - range, with the same remainder as 2^64. For n = 10 that is 6,
  // so draws 0 to 5 are refused.
  const std::uint64_t refuseBelow = (0 - range) % range;
  if (draw < refuseBelow) return std::nullopt;
  return static_cast<std::int32_t>(draw % range);
}

std::int32_t TRandomGenerator::Random(std::int32_t n) {
  // Returns without a draw, leaving the sequence where it was.
  if (n < 1) return 0;
  for (;;) {
    if (const std::optional<std::int32_t> whole = WholeFromDraw(Next(), n)) return *whole;
  }
}

double TRandomGenerator::RandomReal() {
  // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53.
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

std::optional<std::uint64_t> SeedFromText(const std::string& text) {
  std::uint64_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  // from_chars stops at the first character that is no digit and reports overflow, so "12a" and
  // 2^64 both give nothing.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return seed;
}

}  // namespace trevolin
