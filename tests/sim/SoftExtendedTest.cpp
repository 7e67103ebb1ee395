// The soft Extended held to the x87 unit, bit for bit: every operation on the
// edge cases first (zeros, the least and largest subnormal and normal numbers,
// doubles' subnormals, ties, overflow), then on random operands by the hundred
// million, drawn with long runs of equal bits as TestFloat draws them so that
// ties and carries come up often. Runs wherever long double is the x87 type,
// whichever kind of Extended the program is built with.
#include <cfloat>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "SoftExtended.h"
#include "X87Extended.h"

namespace trevolin {
namespace {

// Fewer random operands under the sanitizers, which slow integer code tenfold.
#ifdef TREVOLIN_SANITIZED_TESTS
constexpr std::uint64_t kScale = 50;
#else
constexpr std::uint64_t kScale = 1;
#endif
constexpr std::uint64_t kMillion = 1000000;

std::string Hex(TExtendedBits x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent,
                static_cast<unsigned long long>(x.Significand));
  return text;
}

// Whether the soft result is the x87 unit's: the same bits, or both a NaN.
bool Same(TExtendedBits soft, long double hard) {
  if (std::isnan(hard)) return soft::IsNaN(soft);
  return soft == BitsOf(hard);
}

bool SameDouble(double soft, double hard) {
  if (std::isnan(hard)) return std::isnan(soft);
  return std::bit_cast<std::uint64_t>(soft) == std::bit_cast<std::uint64_t>(hard);
}

// Counts mismatches and reports the first few with their operands.
class TMismatches {
 public:
  // describe() tells the operands and results, only when they differ.
  template <class F>
  void Check(bool same, F describe) {
    ++Compared;
    if (same) return;
    if (++Count <= 10) ADD_FAILURE() << describe();
  }
  ~TMismatches() {
    EXPECT_EQ(Count, 0u) << "of " << Compared << " results";
    EXPECT_GT(Compared, 0u);
  }

 private:
  std::uint64_t Count = 0;
  std::uint64_t Compared = 0;
};

// Zeros, subnormals and normals at the ends of the range, around 1 and around
// the doubles' range, ties for the roundings to double and to whole numbers,
// infinities and a NaN; each with both signs.
std::vector<TExtendedBits> EdgeValues() {
  const std::vector<TExtendedBits> magnitudes = {
      {0, 0},                    // zero
      {1, 0},                    // least subnormal
      {0x7FFFFFFFFFFFFFFFu, 0},  // largest subnormal
      {0x8000000000000000u, 1},  // least normal
      {0x8000000000000001u, 1},
      {0xFFFFFFFFFFFFFFFFu, 0x7FFE},  // largest
      {0xFFFFFFFFFFFFFFFEu, 0x7FFE},
      {0x8000000000000000u, 0x7FFE},
      {0x8000000000000000u, 0x3FFF},  // 1
      {0x8000000000000001u, 0x3FFF},  // 1 + ulp
      {0xFFFFFFFFFFFFFFFFu, 0x3FFE},  // 1 - ulp/2
      {0x8000000000000000u, 0x3FFE},  // 0.5
      {0x8000000000000001u, 0x3FFE},
      {0xC000000000000000u, 0x3FFF},  // 1.5
      {0xA000000000000000u, 0x4000},  // 2.5
      {0xC000000000000000u, 0x4000},  // 3
      {0x8000000000000400u, 0x3FFF},  // 1 + 2^-53: a double tie
      {0x8000000000000C00u, 0x3FFF},  // 1 + 3 2^-53: a double tie
      {0x8000000000000401u, 0x3FFF},  // just above a double tie
      {0xFFFFFFFFFFFFF800u, 0x43FE},  // the largest double
      {0xFFFFFFFFFFFFFC00u, 0x43FE},  // its tie with 2^1024
      {0xFFFFFFFFFFFFFBFFu, 0x43FE},
      {0x8000000000000000u, 0x3C01},  // the least normal double
      {0x8000000000000000u, 0x3BCD},  // the least subnormal double
      {0x8000000000000000u, 0x3BCC},  // half of it
      {0x8000000000000001u, 0x3BCC},
      {0xC000000000000000u, 0x3BCD},  // 1.5 of it
      {0xFFFFFFFFFFFFFFFFu, 0x3C00},  // just below the least normal double
      {0x8000000000000000u, 0x401D},  // 2^30
      {0xFFFFFFFE00000000u, 0x401D},  // 2^31 - 1
      {0xFFFFFFFF00000000u, 0x401D},  // 2^31 - 0.5
      {0x8000000000000000u, 0x401E},  // 2^31
      {0x8000000000000000u, 0x403E},  // 2^63
      {0xFFFFFFFFFFFFFFFFu, 0x403E},  // 2^64 - 1
      {0x8000000000000000u, 0x7FFF},  // infinity
      {0xC000000000000000u, 0x7FFF},  // a NaN
  };
  std::vector<TExtendedBits> values;
  for (const TExtendedBits m : magnitudes) {
    values.push_back(m);
    values.push_back(soft::Negate(m));
  }
  return values;
}

// A random significand: uniform, or long runs of equal bits.
std::uint64_t RandomSignificand(std::mt19937_64& random) {
  if (random() % 2 == 0) return random();
  std::uint64_t bits = random() % 2 == 0 ? 0 : ~std::uint64_t{0};
  const int runs = static_cast<int>(random() % 4);
  for (int i = 0; i < runs; ++i) {
    const int from = static_cast<int>(random() % 64);
    const int length = 1 + static_cast<int>(random() % 64);
    const std::uint64_t run = length >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
    bits ^= run << from;
  }
  return bits;
}

// An exponent from the whole range, from its ends, around 1 or around the
// doubles' range, so that every path of every operation is taken often.
std::int32_t RandomExponent(std::mt19937_64& random) {
  const auto within = [&random](std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(low + static_cast<std::int32_t>(random() % (high - low + 1)));
  };
  switch (random() % 6) {
    case 0:
      return within(0, 0x7FFE);
    case 1:
      return within(0, 80);
    case 2:
      return within(0x7FFE - 80, 0x7FFE);
    case 3:
      return within(0x3FFF - 80, 0x3FFF + 80);
    case 4:
      return within(0x3FFF - 1022 - 70, 0x3FFF - 1022 + 5);
    default:
      return within(0x3FFF + 1023 - 5, 0x3FFF + 1023 + 5);
  }
}

// A finite number in one of the x87 unit's own encodings.
TExtendedBits Canonical(bool sign, std::int32_t exponent, std::uint64_t significand) {
  if (exponent == 0)
    significand &= ~kExtendedIntegerBit;
  else
    significand |= kExtendedIntegerBit;
  return PackExtended(sign, exponent, significand);
}

TExtendedBits RandomOperand(std::mt19937_64& random) {
  return Canonical(random() % 2 == 0, RandomExponent(random), RandomSignificand(random));
}

// A second operand near the first half the time, where sums cancel and round at
// ties.
TExtendedBits RandomPartner(std::mt19937_64& random, TExtendedBits first) {
  if (random() % 2 == 0) return RandomOperand(random);
  const std::int32_t exponent =
      std::clamp(ExponentOf(first) + static_cast<std::int32_t>(random() % 141) - 70, 0, 0x7FFE);
  return Canonical(random() % 2 == 0, exponent, RandomSignificand(random));
}

using TSoftBinary = TExtendedBits (*)(TExtendedBits, TExtendedBits);
using THardBinary = std::function<long double(long double, long double)>;

struct TBinaryOperation {
  const char* Name;
  TSoftBinary Soft;
  THardBinary Hard;
  std::uint64_t RandomCount;
};

const std::vector<TBinaryOperation>& BinaryOperations() {
  static const std::vector<TBinaryOperation> operations = {
      {"+", soft::Add, std::plus<long double>(), 25 * kMillion},
      {"-", soft::Subtract, std::minus<long double>(), 25 * kMillion},
      {"*", soft::Multiply, std::multiplies<long double>(), 20 * kMillion},
      {"/", soft::Divide, std::divides<long double>(), 15 * kMillion},
  };
  return operations;
}

void CheckBinary(const TBinaryOperation& op, TExtendedBits a, TExtendedBits b, TMismatches& m) {
  const TExtendedBits soft = op.Soft(a, b);
  const long double hard = op.Hard(X87FromBits(a), X87FromBits(b));
  m.Check(Same(soft, hard), [&] {
    return Hex(a) + " " + op.Name + " " + Hex(b) + ": soft " + Hex(soft) + ", x87 " +
           Hex(BitsOf(hard));
  });
}

TEST(SoftExtendedTest, ArithmeticOnEdgeCasesIsTheX87Units) {
  const std::vector<TExtendedBits> edges = EdgeValues();
  for (const TBinaryOperation& op : BinaryOperations()) {
    TMismatches mismatches;
    for (const TExtendedBits a : edges) {
      for (const TExtendedBits b : edges) CheckBinary(op, a, b, mismatches);
    }
  }
}

TEST(SoftExtendedTest, ArithmeticOnRandomOperandsIsTheX87Units) {
  std::mt19937_64 random(20261218);
  for (const TBinaryOperation& op : BinaryOperations()) {
    TMismatches mismatches;
    for (std::uint64_t i = 0; i < op.RandomCount / kScale; ++i) {
      const TExtendedBits a = RandomOperand(random);
      CheckBinary(op, a, RandomPartner(random, a), mismatches);
    }
  }
}

void CheckUnary(TExtendedBits x, TMismatches& m) {
  const TExtendedBits root = soft::SquareRoot(x);
  const long double hardRoot = std::sqrt(X87FromBits(x));
  m.Check(Same(root, hardRoot), [&] {
    return "sqrt " + Hex(x) + ": soft " + Hex(root) + ", x87 " + Hex(BitsOf(hardRoot));
  });
  const double toDouble = soft::ToDouble(x);
  m.Check(SameDouble(toDouble, static_cast<double>(X87FromBits(x))),
          [&] { return "to double " + Hex(x); });
  const TExtendedBits nearest = soft::RoundToWhole(x, soft::TWholeRounding::Nearest);
  m.Check(Same(nearest, std::rint(X87FromBits(x))),
          [&] { return "rint " + Hex(x) + ": soft " + Hex(nearest); });
  const TExtendedBits up = soft::RoundToWhole(x, soft::TWholeRounding::Up);
  m.Check(Same(up, std::ceil(X87FromBits(x))),
          [&] { return "ceil " + Hex(x) + ": soft " + Hex(up); });
  const long double whole = std::rint(X87FromBits(x));
  if (std::fabs(whole) < 0x1p63L) {
    m.Check(soft::WholeToInteger(nearest) == static_cast<std::int64_t>(whole),
            [&] { return "to integer " + Hex(x); });
  }
}

TEST(SoftExtendedTest, RootsRoundingsAndConversionsOnEdgeCasesAreTheX87Units) {
  TMismatches mismatches;
  for (const TExtendedBits x : EdgeValues()) CheckUnary(x, mismatches);
}

TEST(SoftExtendedTest, RootsRoundingsAndConversionsOnRandomOperandsAreTheX87Units) {
  std::mt19937_64 random(1812);
  TMismatches mismatches;
  for (std::uint64_t i = 0; i < 15 * kMillion / kScale; ++i)
    CheckUnary(RandomOperand(random), mismatches);
  // Whole-number roundings where they matter most: halves and their neighbours
  // across the 32-bit range.
  for (std::uint64_t i = 0; i < 2 * kMillion / kScale; ++i) {
    const auto half =
        static_cast<long double>(static_cast<std::int64_t>(random() % (std::uint64_t{1} << 33)) -
                                 (std::int64_t{1} << 32)) +
        0.5L;
    const TExtendedBits bits = BitsOf(half);
    CheckUnary(bits, mismatches);
    CheckUnary({bits.Significand + 1, bits.SignExponent}, mismatches);
    CheckUnary({bits.Significand - 1, bits.SignExponent}, mismatches);
  }
}

void CheckFromDouble(double d, TMismatches& m) {
  const TExtendedBits soft = soft::FromDouble(d);
  m.Check(Same(soft, static_cast<long double>(d)),
          [&] { return "from double " + std::to_string(d) + ": soft " + Hex(soft); });
}

TEST(SoftExtendedTest, DoublesAndIntegersConvertAsOnTheX87Unit) {
  TMismatches mismatches;
  for (const double d : {0.0, -0.0, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MAX, 1.0, 0.1,
                         HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    CheckFromDouble(d, mismatches);
  }
  std::mt19937_64 random(97);
  for (std::uint64_t i = 0; i < 10 * kMillion / kScale; ++i) {
    // Every pattern of bits, subnormal doubles and NaNs among them.
    CheckFromDouble(std::bit_cast<double>(random()), mismatches);
    const auto whole = static_cast<std::int64_t>(random() >> (random() % 64));
    for (const std::int64_t w : {whole, -whole}) {
      const TExtendedBits soft =
          soft::FromWhole(w < 0, w < 0 ? 0 - static_cast<std::uint64_t>(w) : w);
      mismatches.Check(Same(soft, static_cast<long double>(w)),
                       [&] { return "from integer " + std::to_string(w); });
    }
  }
  for (const std::int64_t w : {INT64_MIN, INT64_MAX, std::int64_t{0}}) {
    mismatches.Check(Same(TSoftExtended(w).ToBits(), static_cast<long double>(w)),
                     [&] { return "from integer " + std::to_string(w); });
  }
}

void CheckCompare(TExtendedBits a, TExtendedBits b, TMismatches& m) {
  const long double x = X87FromBits(a);
  const long double y = X87FromBits(b);
  const int expected = std::isnan(x) || std::isnan(y) ? 2 : (x < y ? -1 : (x == y ? 0 : 1));
  m.Check(soft::Compare(a, b) == expected, [&] { return "compare " + Hex(a) + " with " + Hex(b); });
}

TEST(SoftExtendedTest, ComparisonsAreTheX87Units) {
  TMismatches mismatches;
  const std::vector<TExtendedBits> edges = EdgeValues();
  for (const TExtendedBits a : edges) {
    for (const TExtendedBits b : edges) CheckCompare(a, b, mismatches);
  }
  std::mt19937_64 random(5);
  for (std::uint64_t i = 0; i < 10 * kMillion / kScale; ++i) {
    const TExtendedBits a = RandomOperand(random);
    CheckCompare(a, RandomPartner(random, a), mismatches);
  }
}

}  // namespace
}  // namespace trevolin

#endif
