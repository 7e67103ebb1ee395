// The 80-bit extended format as the x87 unit keeps it in memory: a sign, a
// 15-bit exponent biased by 16383 and a 64-bit significand whose top bit is the
// integer bit. Both kinds of Extended are read and written through it.
#pragma once

#include <cstdint>

namespace trevolin {

// std::bit_cast, which the browser build's C++ library lacks; GCC and Clang both
// have the builtin beneath it.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

struct TExtendedBits {
  std::uint64_t Significand = 0;
  std::uint16_t SignExponent = 0;  // the sign in bit 15, the biased exponent below

  friend constexpr bool operator==(const TExtendedBits&, const TExtendedBits&) = default;
};

inline constexpr std::int32_t kExtendedBias = 16383;
inline constexpr std::int32_t kExtendedTopExponent = 0x7FFF;  // infinities and NaNs
inline constexpr std::uint64_t kExtendedIntegerBit = 0x8000000000000000u;

inline constexpr TExtendedBits kLargestExtendedBits = {0xFFFFFFFFFFFFFFFFu, 0x7FFE};

constexpr bool SignOf(TExtendedBits x) { return (x.SignExponent >> 15) != 0; }
constexpr std::int32_t ExponentOf(TExtendedBits x) { return x.SignExponent & 0x7FFF; }
constexpr TExtendedBits PackExtended(bool sign, std::int32_t exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exponent)};
}

// The encodings the x87 unit itself produces: zeros, normal and subnormal
// numbers, infinities and NaNs. The others (unnormals, pseudo-denormals and the
// pseudo-NaNs and -infinities) it takes as invalid operands.
constexpr bool IsCanonical(TExtendedBits x) {
  const bool integerBit = (x.Significand & kExtendedIntegerBit) != 0;
  return ExponentOf(x) == 0 ? !integerBit : integerBit;
}

}  // namespace trevolin
