// The decimal conversions of the extended format: hand-picked cases with their
// bits and texts worked out, and where long double is the x87 format, glibc's
// strtold and libstdc++'s to_chars over a seeded random corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "ExtendedBits.h"
#include "ExtendedDecimal.h"

#if LDBL_MANT_DIG == 64
#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>
#endif

namespace trevolin {
namespace {

using TBigInteger = boost::multiprecision::cpp_int;

std::string BitsText(TExtendedBits x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent,
                static_cast<unsigned long long>(x.Significand));
  return text;
}

constexpr TExtendedBits kPositiveZero = {0, 0x0000};
constexpr TExtendedBits kNegativeZero = {0, 0x8000};
constexpr TExtendedBits kPositiveInfinity = {0x8000000000000000u, 0x7FFF};
constexpr TExtendedBits kNegativeInfinity = {0x8000000000000000u, 0xFFFF};
constexpr TExtendedBits kDefaultNaN = {0xC000000000000000u, 0xFFFF};
constexpr TExtendedBits kLeastSubnormal = {1, 0x0000};
constexpr TExtendedBits kLargestSubnormal = {0x7FFFFFFFFFFFFFFFu, 0x0000};
constexpr TExtendedBits kLeastNormal = {0x8000000000000000u, 0x0001};
constexpr TExtendedBits kLargestFinite = {0xFFFFFFFFFFFFFFFFu, 0x7FFE};
constexpr TExtendedBits kTwoTo64 = {0x8000000000000000u, 0x403F};

// ---- Reading, by hand ----

struct TReadCase {
  const char* Text;
  TExtendedBits Expected;
};

class ExtendedFromDecimalTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ExtendedFromDecimalTest, ReadsTheNearestExtendedNumber) {
  const TReadCase& c = GetParam();
  EXPECT_EQ(BitsText(ExtendedFromDecimal(c.Text)), BitsText(c.Expected)) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedFromDecimalTest,
    ::testing::ValuesIn(std::vector<TReadCase>{
        // The texts the program reads every step, and their spellings.
        {"4", {0x8000000000000000u, 0x4001}},
        {"4.", {0x8000000000000000u, 0x4001}},
        {"+4e0", {0x8000000000000000u, 0x4001}},
        {"0.04", {0xA3D70A3D70A3D70Au, 0x3FFA}},
        {".04", {0xA3D70A3D70A3D70Au, 0x3FFA}},
        {"4E-2", {0xA3D70A3D70A3D70Au, 0x3FFA}},
        {"0000.0400000", {0xA3D70A3D70A3D70Au, 0x3FFA}},
        // 0.1 = 0xC.CCC...p-7: the bits beyond the 64th are above half, up.
        {"0.1", {0xCCCCCCCCCCCCCCCDu, 0x3FFB}},
        {"-2.5", {0xA000000000000000u, 0xC000}},
        // The farthest powers of ten the short way takes, and the next ones.
        {"1e27", {0xCECB8F27F4200F3Au, 0x4058}},
        {"1e-27", {0x9E74D1B791E07E48u, 0x3FA5}},
        {"1e28", {0x813F3978F8940984u, 0x405C}},
        {"1e-28", {0xFD87B5F28300CA0Eu, 0x3FA1}},
        // Twenty digits leave the short way: 2^64 + 1 is a tie between 2^64 and
        // 2^64 + 2, and goes to the even 2^64; 2^64 + 3 to the even 2^64 + 4.
        {"18446744073709551617", kTwoTo64},
        {"18446744073709551619", {0x8000000000000002u, 0x403F}},
        {"18446744073709551617.000000000000000000000000000000000000000000000001",
         {0x8000000000000001u, 0x403F}},
        {"18446744073709551616.999999999999999999999999999999999999999999999999", kTwoTo64},
        {"1.8446744073709551617000000000000000000000000000000000000000000e19", kTwoTo64},
        // Zeros keep their sign, whatever the exponent.
        {"0", kPositiveZero},
        {"-0", kNegativeZero},
        {"-0.0e5", kNegativeZero},
        {"0e99999999999", kPositiveZero},
        {"-000.000e-99999999999999999999999", kNegativeZero},
        // The subnormal end: 2^-16445 is about 3.6452e-4951, half of it 1.8226e-4951.
        {"1e-4951", kPositiveZero},
        {"1.8e-4951", kPositiveZero},
        {"1.9e-4951", kLeastSubnormal},
        {"3.6e-4951", kLeastSubnormal},
        {"-3.6e-4951", {1, 0x8000}},
        {"5.4e-4951", kLeastSubnormal},
        {"5.5e-4951", {2, 0x0000}},
        {"1e-4940", {0x0000000663278E62u, 0x0000}},  // 27433340514 least subnormals
        {"3.362103143112093506e-4932", kLargestSubnormal},
        {"3.3621031431120935063e-4932", kLeastNormal},
        {"-1e-999999999999", kNegativeZero},
        // The top end: the largest finite number is 1.18973149535723176502126e4932,
        // and the halfway mark to 2^16384 1.18973149535723176505351e4932.
        {"1e4932", {0xD72CB2A95C7EF6CDu, 0x7FFE}},
        {"1.18973149535723176502e4932", kLargestFinite},
        {"1.18973149535723176505e4932", kLargestFinite},
        {"1.18973149535723176506e4932", kPositiveInfinity},
        {"-1.2e4932", kNegativeInfinity},
        {"1e4933", kPositiveInfinity},
        {"1e999999999999", kPositiveInfinity},
        {"0.0000001e999999999999999999999999999999", kPositiveInfinity},
        {"-1e+000000000000000000000000000000000000000000000000000000005000", kNegativeInfinity},
        // Nothing but the canonical grammar is a number.
        {"", kDefaultNaN},
        {"-", kDefaultNaN},
        {".", kDefaultNaN},
        {"+.e1", kDefaultNaN},
        {"1e", kDefaultNaN},
        {"1e+", kDefaultNaN},
        {"e5", kDefaultNaN},
        {"1.2.3", kDefaultNaN},
        {"1,5", kDefaultNaN},
        {" 1", kDefaultNaN},
        {"1 ", kDefaultNaN},
        {"1e5x", kDefaultNaN},
        {"0x10", kDefaultNaN},
        {"inf", kDefaultNaN},
        {"nan", kDefaultNaN},
        {"--1", kDefaultNaN},
    }));

// ---- Reading, exact halfway texts of many digits ----

// significand * 2^exponent exactly: whole digits times a power of ten.
struct TExactDecimal {
  TBigInteger Digits;
  long long Exponent;
};

TExactDecimal ExactDecimalOf(const TBigInteger& significand, long long exponent) {
  if (exponent >= 0) return {significand << static_cast<unsigned>(exponent), 0};
  return {
      significand * boost::multiprecision::pow(TBigInteger(5), static_cast<unsigned>(-exponent)),
      exponent};
}

std::string ExactText(const TBigInteger& significand, long long exponent) {
  const TExactDecimal d = ExactDecimalOf(significand, exponent);
  return d.Digits.str() + "e" + std::to_string(d.Exponent);
}

// The same number with direction (1, 0 or -1) added in the place count digits
// past its last.
std::string NudgedText(const TBigInteger& significand, long long exponent, int direction,
                       int count) {
  const TExactDecimal d = ExactDecimalOf(significand, exponent);
  const TBigInteger digits =
      d.Digits * boost::multiprecision::pow(TBigInteger(10), static_cast<unsigned>(count));
  return TBigInteger(digits + direction).str() + "e" + std::to_string(d.Exponent - count);
}

struct TLongReadCase {
  std::string Name;
  std::string Text;
  TExtendedBits Expected;
};

std::vector<TLongReadCase> LongReadCases() {
  const TBigInteger twoTo64 = TBigInteger(1) << 64;
  // Half the least subnormal number, 2^-16446, has 11496 significant digits;
  // 12000 more digits put the deciding one beyond any that can matter.
  return {
      {"half the least subnormal: a tie, to the even zero", ExactText(1, -16446), kPositiveZero},
      {"just above half the least subnormal", NudgedText(1, -16446, 1, 12000), kLeastSubnormal},
      {"just below half the least subnormal", NudgedText(1, -16446, -1, 12000), kPositiveZero},
      {"three halves of the least subnormal: a tie, to the even 2",
       ExactText(3, -16446),
       {2, 0x0000}},
      {"halfway from the largest subnormal to the least normal: a tie, to the even one",
       ExactText(twoTo64 - 1, -16446), kLeastNormal},
      {"just below that halfway mark", NudgedText(twoTo64 - 1, -16446, -1, 200), kLargestSubnormal},
      {"halfway from the largest finite number to 2^16384: a tie, to the even overflow",
       ExactText(2 * twoTo64 - 1, 16319), kPositiveInfinity},
      {"just below that halfway mark", NudgedText(2 * twoTo64 - 1, 16319, -1, 300), kLargestFinite},
      {"2^64 + 1 with its tie broken 500 digits further",
       NudgedText(twoTo64 + 1, 0, 1, 500),
       {0x8000000000000001u, 0x403F}},
      {"2^64 + 1 with 500 zeros after it stays a tie", NudgedText(twoTo64 + 1, 0, 0, 500),
       kTwoTo64},
  };
}

TEST(ExtendedFromDecimalLongTest, HalfwayTextsAreDecidedByTheirLastDigit) {
  for (const TLongReadCase& c : LongReadCases()) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BitsText(ExtendedFromDecimal(c.Text)), BitsText(c.Expected));
  }
}

// ---- Writing, by hand ----

struct TWriteCase {
  TExtendedBits X;
  const char* Plain;
  const char* Scientific;
};

class ShortestExtendedTextTest : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(ShortestExtendedTextTest, WritesTheShortestTextThatReadsBack) {
  const TWriteCase& c = GetParam();
  EXPECT_EQ(ShortestExtendedText(c.X, false), c.Plain) << BitsText(c.X);
  EXPECT_EQ(ShortestExtendedText(c.X, true), c.Scientific) << BitsText(c.X);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortestExtendedTextTest,
    ::testing::ValuesIn(std::vector<TWriteCase>{
        {kPositiveZero, "0", "0e+00"},
        {kNegativeZero, "-0", "-0e+00"},
        {{0x8000000000000000u, 0x3FFF}, "1", "1e+00"},
        {{0xA000000000000000u, 0xC000}, "-2.5", "-2.5e+00"},
        {{0xCCCCCCCCCCCCCCCDu, 0x3FFB}, "0.1", "1e-01"},
        {{0xA3D70A3D70A3D70Au, 0x3FFA}, "0.04", "4e-02"},
        // Fixed wins ties: "0.001" and "1e-03" are as long, "0.0001" is longer.
        {{0x83126E978D4FDF3Bu, 0x3FF5}, "0.001", "1e-03"},
        {{0xD1B71758E219652Cu, 0x3FF1}, "1e-04", "1e-04"},
        {{0x9D495182A9930BE1u, 0x3FF2}, "0.00015", "1.5e-04"},
        {{0x9C40000000000000u, 0x400C}, "10000", "1e+04"},
        {{0xC350000000000000u, 0x400F}, "1e+05", "1e+05"},
        {{0xF120000000000000u, 0x400F}, "123456", "1.23456e+05"},
        {{0x96B4380000000000u, 0x4013}, "1234567", "1.234567e+06"},
        // Shortest digits 18446744073709551616, 11805916207174113034e2 and
        // 1234567890123456789e5: in fixed notation the whole number is written
        // out exactly, not the shortest digits padded with zeros.
        {kTwoTo64, "18446744073709551616", "1.8446744073709551616e+19"},
        {{0x8000000000000000u, 0x4045}, "1180591620717411303424", "1.1805916207174113034e+21"},
        {{0xD124D8F8850364B5u, 0x404B}, "123456789012345678897152", "1.234567890123456789e+23"},
        {{0xD8D726B7177A8000u, 0x4044}, "1e+21", "1e+21"},
        {{0xA968163F0A57B400u, 0x404B}, "1e+23", "1e+23"},
        // x = 56865937022914781634560: of its 20-digit neighbours ...635e3 lies
        // nearer, but to_chars writes ...634e3, and so must this.
        {{0xC0AB56851B1A9D9Eu, 0x404A}, "56865937022914781634560", "5.6865937022914781634e+22"},
        {{0x818995CE7AA0E1B2u, 0x3BCD}, "5e-324", "5e-324"},
        // Below 2^-50 the numbers lie half as close as above it, which leaves
        // 8.881784197001252323e-16 a digit short of reading back as 2^-50.
        {{0x8000000000000000u, 0x3FCD}, "8.8817841970012523234e-16", "8.8817841970012523234e-16"},
        {kLeastSubnormal, "4e-4951", "4e-4951"},
        {{1, 0x8000}, "-4e-4951", "-4e-4951"},
        {kLargestSubnormal, "3.362103143112093506e-4932", "3.362103143112093506e-4932"},
        {kLeastNormal, "3.3621031431120935063e-4932", "3.3621031431120935063e-4932"},
        {{0xD72CB2A95C7EF6CDu, 0x7FFE}, "1e+4932", "1e+4932"},
        {kLargestFinite, "1.189731495357231765e+4932", "1.189731495357231765e+4932"},
        {{0xFFFFFFFFFFFFFFFFu, 0xFFFE},
         "-1.189731495357231765e+4932",
         "-1.189731495357231765e+4932"},
    }));

#if LDBL_MANT_DIG == 64

// ---- Against the C library, where long double is the x87 format ----

TExtendedBits BitsOfLongDouble(long double x) {
  TExtendedBits bits;
  std::memcpy(&bits.Significand, &x, 8);
  std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return bits;
}

long double LongDoubleOf(TExtendedBits bits) {
  long double x = 0;
  std::memcpy(&x, &bits.Significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &bits.SignExponent, 2);
  return x;
}

TExtendedBits ReferenceRead(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return BitsOfLongDouble(strtold_l(text.c_str(), nullptr, cLocale));
}

std::string ReferenceText(TExtendedBits x, bool scientific) {
  char text[64];
  const long double value = LongDoubleOf(x);
  const auto result =
      scientific ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific)
                 : std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string DigitsText(long double value, int precision) {
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision);
  return std::string(text, result.ptr);
}

// Long texts are cut in the failure message.
std::string Shown(const std::string& text) {
  return text.size() <= 120 ? text : text.substr(0, 60) + "..." + text.substr(text.size() - 60);
}

// Compares both ways of reading, and stops the test after a few differences.
class TReadComparer {
 public:
  void Check(const std::string& text) {
    ++Count;
    const TExtendedBits got = ExtendedFromDecimal(text);
    const TExtendedBits expected = ReferenceRead(text);
    if (got == expected) return;
    ++Failures;
    ADD_FAILURE() << Shown(text) << ": " << BitsText(got) << ", strtold " << BitsText(expected);
  }
  bool Enough() const { return Failures >= 10; }
  int Count = 0;

 private:
  int Failures = 0;
};

class TWriteComparer {
 public:
  void Check(TExtendedBits x) {
    ++Count;
    for (const bool scientific : {false, true}) {
      const std::string got = ShortestExtendedText(x, scientific);
      const std::string expected = ReferenceText(x, scientific);
      if (got == expected) continue;
      ++Failures;
      ADD_FAILURE() << BitsText(x) << (scientific ? " scientific: " : ": ") << got << ", to_chars "
                    << expected;
    }
  }
  bool Enough() const { return Failures >= 10; }
  int Count = 0;

 private:
  int Failures = 0;
};

class TCorpus {
 public:
  explicit TCorpus(std::uint64_t seed) : Random(seed) {}

  std::uint64_t Below(std::uint64_t bound) { return Random() % bound; }
  bool OneIn(std::uint64_t n) { return Below(n) == 0; }

  std::string Digits(std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
    return digits;
  }

  // A text in every spelling the grammar allows, its value mostly within the
  // format's range and often close to either end of it.
  std::string DecimalText() {
    const std::size_t count = OneIn(5) ? 1 + Below(400) : 1 + Below(30);
    const std::string digits = Digits(count);
    const std::size_t point = Below(count + 1);
    std::string text = OneIn(3) ? "-" : OneIn(2) ? "+" : "";
    text += std::string(OneIn(4) ? Below(5) : 0, '0');
    text += digits.substr(0, point);
    if (point < count || OneIn(2)) text += '.';
    text += digits.substr(point);
    const long long magnitude = MagnitudeOfText();
    // The exponent that puts the leading digit at that magnitude.
    const long long exponent = magnitude - static_cast<long long>(point);
    if (exponent != 0 || OneIn(2)) {
      text += OneIn(2) ? 'e' : 'E';
      text += exponent < 0 ? "-" : OneIn(2) ? "+" : "";
      text += std::string(OneIn(8) ? Below(20) : 0, '0');
      text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return text;
  }

  // Any finite extended number, its exponent uniform over the whole range or
  // within a band around 1 that holds the program's numbers and both notations.
  TExtendedBits Value() {
    const auto exponent =
        static_cast<std::uint16_t>(OneIn(2) ? Below(0x7FFF) : kExtendedBias - 80 + Below(180));
    std::uint64_t significand = Random();
    if (OneIn(4)) significand &= ~std::uint64_t{0} << Below(64);  // fewer digits, more ties
    significand =
        exponent == 0 ? significand & ~kExtendedIntegerBit : significand | kExtendedIntegerBit;
    return PackExtended(OneIn(2), exponent, significand);
  }

 private:
  long long MagnitudeOfText() {
    switch (Below(5)) {
      case 0:
        return static_cast<long long>(Below(61)) - 30;
      case 1:
        return static_cast<long long>(Below(1001)) - 500;
      case 2:
        return -4970 + static_cast<long long>(Below(60));
      case 3:
        return 4900 + static_cast<long long>(Below(40));
      default:
        return static_cast<long long>(Below(9901)) - 4950;
    }
  }

  std::mt19937_64 Random;
};

TEST(ExtendedDecimalReferenceTest, RandomDigitStringsReadAsStrtoldReadsThem) {
  TCorpus corpus(20240611);
  TReadComparer comparer;
  for (int i = 0; i < 20000 && !comparer.Enough(); ++i) comparer.Check(corpus.DecimalText());
  EXPECT_EQ(comparer.Count, 20000);
}

TEST(ExtendedDecimalReferenceTest, TextsOfRandomValuesReadAsStrtoldReadsThem) {
  TCorpus corpus(7);
  TReadComparer comparer;
  for (int i = 0; i < 6000 && !comparer.Enough(); ++i) {
    const TExtendedBits x = corpus.Value();
    comparer.Check(ReferenceText(x, false));
    comparer.Check(DigitsText(LongDoubleOf(x), 24));
  }
  EXPECT_EQ(comparer.Count, 12000);
}

// The midpoint between x and the next number up, written exactly, is the
// hardest text there is: a tie, and a digit more on either side decides it.
TEST(ExtendedDecimalReferenceTest, MidpointsBetweenNeighboursReadAsStrtoldReadsThem) {
  TCorpus corpus(99);
  TReadComparer comparer;
  for (int i = 0; i < 600 && !comparer.Enough(); ++i) {
    const TExtendedBits x = corpus.Value();
    const long long place = (ExponentOf(x) == 0 ? 1 : ExponentOf(x)) - kExtendedBias - 63;
    const TBigInteger midpoint = 2 * TBigInteger(x.Significand) + 1;
    const std::string sign = SignOf(x) ? "-" : "";
    comparer.Check(sign + ExactText(midpoint, place - 1));
    comparer.Check(sign +
                   NudgedText(midpoint, place - 1, 1, 1 + static_cast<int>(corpus.Below(30))));
    comparer.Check(sign +
                   NudgedText(midpoint, place - 1, -1, 1 + static_cast<int>(corpus.Below(30))));
  }
  EXPECT_EQ(comparer.Count, 1800);
}

TEST(ExtendedDecimalReferenceTest, ShortestTextsOfRandomValuesAreWhatToCharsWrites) {
  TCorpus corpus(31337);
  TWriteComparer comparer;
  for (int i = 0; i < 20000 && !comparer.Enough(); ++i) comparer.Check(corpus.Value());
  EXPECT_EQ(comparer.Count, 20000);
}

// Where x is a multiple of 5^(q-1) but not 5^q, q counting the decimal places
// to_chars first cuts off, the two can part in the last digit; these values
// lie between 2^65 and 2^200.
TEST(ExtendedDecimalReferenceTest, ShortestTextsOfManyFivesAreWhatToCharsWrites) {
  TCorpus corpus(5);
  TWriteComparer comparer;
  for (std::int32_t e = 0; e < 135 && !comparer.Enough(); ++e) {
    const std::int32_t q =
        static_cast<std::int32_t>((std::int64_t{e} * 1292913987) >> 32) - (e > 3 ? 1 : 0);
    TBigInteger power =
        boost::multiprecision::pow(TBigInteger(5), static_cast<unsigned>(std::max(q - 1, 0)));
    if (power >= TBigInteger(1) << 63) break;
    // The multiples of the power with the integer bit set.
    const auto factor = static_cast<std::uint64_t>(power);
    const std::uint64_t first = (kExtendedIntegerBit - 1) / factor + 1;
    const std::uint64_t count = UINT64_MAX / factor - first + 1;
    for (int i = 0; i < 40; ++i) {
      comparer.Check(
          PackExtended(false, kExtendedBias + 65 + e, (first + corpus.Below(count)) * factor));
    }
  }
  EXPECT_GT(comparer.Count, 2000);
}

#endif

}  // namespace
}  // namespace trevolin
