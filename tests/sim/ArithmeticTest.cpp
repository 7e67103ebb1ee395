// Number conversion, rounding, the floating-point policy and the random generator.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include "Arithmetic.h"
#include "Errors.h"
#include "NumberConversion.h"
#include "RandomGenerator.h"

namespace trevolin {
namespace {

// Checks StrToInt and StrToFloat against tables of texts, each row saying whether the text is
// accepted and, if so, its value; a refused text must throw EConvertError. Fixed cases then pin
// rounding to even, the faults that throw and the underflow that does not, and the sequences
// TRandomGenerator gives for known seeds. WholeFromDraw is tested apart from the generator, on raw
// 64-bit draws picked at the edge of refusal, since sampling would practically never meet them.
struct TIntCase {
  const char* Text;
  bool Valid;
  std::int32_t Value;
};

class StrToIntTest : public ::testing::TestWithParam<TIntCase> {};

TEST_P(StrToIntTest, AcceptsExactlyTheWholeNumberGrammar) {
  const TIntCase& c = GetParam();
  if (c.Valid) {
    EXPECT_EQ(StrToInt(c.Text), c.Value);
  } else {
    // A try block rather than EXPECT_THROW, because the message is compared too. It quotes the
    // text unchanged, blanks included.
    try {
      StrToInt(c.Text);
      FAIL() << "accepted '" << c.Text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(c.Text) + "' is not a valid integer value");
    }
  }
}

// Leaving the 32-bit range is refused like bad grammar, not wrapped: 2147483647 passes, 2147483648
// gives the same error as "abc". Blanks may lead, but not follow or part the sign from its digits.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntTest,
    ::testing::ValuesIn(std::vector<TIntCase>{
        {"10", true, 10},          {"  4", true, 4},        {"-3", true, -3},
        {"+7", true, 7},           {"007", true, 7},        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},                   {"2147483648", false, 0},
        {"-2147483649", false, 0}, {"", false, 0},          {"-", false, 0},
        {"+", false, 0},           {" ", false, 0},         {"4 ", false, 0},
        {"1.5", false, 0},         {"1e3", false, 0},       {"abc", false, 0},
        {"$10", false, 0},         {"- 3", false, 0},       {"99999999999999999999", false, 0},
    }));

struct TFloatCase {
  const char* Text;
  char Separator;
  bool Valid;
  double Value;  // as stored in a double: the conversion's own rounding is tested on its own
};

class StrToFloatTest : public ::testing::TestWithParam<TFloatCase> {};

TEST_P(StrToFloatTest, AcceptsExactlyTheDecimalGrammar) {
  const TFloatCase& c = GetParam();
  if (c.Valid) {
    // Narrowed before comparing: 0.04 in Extended carries more significant bits than the double
    // literal and would not equal it.
    EXPECT_EQ(static_cast<double>(StrToFloat(c.Text, c.Separator)), c.Value) << c.Text;
  } else {
    try {
      StrToFloat(c.Text, c.Separator);
      FAIL() << "accepted '" << c.Text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()),
                "'" + std::string(c.Text) + "' is not a valid floating point value");
    }
  }
}

// Only the given separator counts, so "0.04" fails under a comma. Blanks may stand on both sides
// here, and a digit is needed on just one side of the separator. "1e-5000" is too small even for
// Extended and reads as zero instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloatTest,
    ::testing::ValuesIn(std::vector<TFloatCase>{
        {"0,04", ',', true, 0.04},  {"0.04", '.', true, 0.04},   {"0,1", ',', true, 0.1},
        {"4", ',', true, 4.0},      {" -2,5 ", ',', true, -2.5}, {"+1e3", '.', true, 1000.0},
        {"1E-2", '.', true, 0.01},  {",5", ',', true, 0.5},      {"5,", ',', true, 5.0},
        {"1e-5000", '.', true, 0.0}, {"0.04", ',', false, 0},    {"0,04", '.', false, 0},
        {"", '.', false, 0},         {"   ", '.', false, 0},       {"nan", '.', false, 0},
        {"inf", '.', false, 0},      {"-", '.', false, 0},         {".", '.', false, 0},
        {"1e", '.', false, 0},       {"1e+", '.', false, 0},       {"e5", '.', false, 0},
        {"1.2.3", '.', false, 0},    {"0x10", '.', false, 0},      {"4a", '.', false, 0},
        {"1 000", '.', false, 0},
    }));

// 1e400 fits the wider result of StrToFloat and fails only on the way to a double; 1e5000 is
// beyond Extended as well, so StrToFloat itself throws.
TEST(StrToFloatTest, ANumberBeyondTheDoubleRangeOverflowsWhereItIsStored) {
  EXPECT_GT(StrToFloat("1e400", '.'), DBL_MAX);
  EXPECT_THROW(StrToDouble("1e400", '.'), EOverflow);
  EXPECT_THROW(StrToDouble("-1e309", '.'), EOverflow);
  EXPECT_THROW(StrToFloat("1e5000", '.'), EOverflow);
  EXPECT_EQ(StrToDouble("1.7976931348623157e308", '.'), DBL_MAX);
}

TEST(ArithmeticTest, RoundTiesToEven) {
  // The halves are exact in binary, so they are true ties: 2.5 goes down to 2 and 3.5 up to 4.
  // 2.4999 is no tie and goes to the nearer number.
  const std::vector<std::pair<double, std::int32_t>> cases = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {337.5, 338},
      {90.5, 90}, {91.5, 92}, {2.4999, 2}, {202.0, 202}};
  for (const auto& [x, rounded] : cases) EXPECT_EQ(Round(x), rounded) << x;
}

TEST(ArithmeticTest, FloatingPointFaultsRaiseTheirErrors) {
  // Zero by zero is an invalid operation, not a division by zero, so the dividend decides which
  // error is raised.
  EXPECT_THROW(Divide(0.0, 0.0), EInvalidOp);
  EXPECT_THROW(Divide(1.0, 0.0), EZeroDivide);
  EXPECT_THROW(Divide(-1.0, -0.0), EZeroDivide);
  EXPECT_THROW(Sqrt(-1e-30), EInvalidOp);
  // The sign bit is read because -0.0 == 0.0 holds, and a plain comparison would not notice a lost
  // sign.
  EXPECT_TRUE(SignOf(BitsOf(Sqrt(-0.0))));
  EXPECT_THROW(StoreDouble(Extended{1e308} * 10.0), EOverflow);
  EXPECT_EQ(StoreDouble(Extended{1e-300} * 1e-30), 0.0);  // underflow passes silently
  EXPECT_THROW(StoreDouble(Extended{0.0} / 0.0), EInvalidOp);
  EXPECT_THROW(Round(3e9), EInvalidOp);
  // The limit applies to the result, not the argument: this rounds up to -2147483649, one below
  // the least 32-bit integer.
  EXPECT_THROW(Ceil(-2147483649.5), EInvalidOp);
  EXPECT_EQ(std::string(EOverflow().what()), "Floating point overflow");
  EXPECT_EQ(std::string(EZeroDivide().what()), "Floating point division by zero");
  EXPECT_EQ(std::string(EInvalidOp().what()), "Invalid floating point operation");
}

TEST(RandomGeneratorTest, ASeedFixesTheSequenceAndEveryReseedRestartsIt) {
  TRandomGenerator a(42);
  TRandomGenerator b(42);
  std::vector<std::int32_t> first;
  for (int i = 0; i < 100; ++i) {
    first.push_back(a.Random(1000));
    EXPECT_EQ(b.Random(1000), first.back());
    EXPECT_EQ(a.RandomReal(), b.RandomReal());
  }
  // Takes no seed and must return to the one given at construction, 42, for the recorded numbers
  // to come again.
  a.Randomize();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a.Random(1000), first[static_cast<std::size_t>(i)]);
    // The first run took a real after each whole number; the same calls are repeated so that the
    // i-th whole number meets its own counterpart.
    a.RandomReal();
  }
  // Pinned values: the sequence must not depend on the compiler or library.
  TRandomGenerator c(1);
  EXPECT_EQ(c.Seed(), 1u);
  EXPECT_EQ(c.Random(100), 57);
  EXPECT_EQ(c.Random(100), 22);
  EXPECT_EQ(c.Random(100), 0);
  EXPECT_EQ(c.RandomReal(), 0.39132860204190445);
}

TEST(RandomGeneratorTest, DrawsStayInRangeAndCoverIt) {
  TRandomGenerator g(7);
  std::set<std::int32_t> seen;
  // About 55 draws fall on each of the 360 values, so one left out points to a fault in the range
  // rather than to chance.
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t r = g.Random(360);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 360);
    seen.insert(r);
    const double real = g.RandomReal();
    ASSERT_GE(real, 0.0);
    ASSERT_LT(real, 1.0);
  }
  EXPECT_EQ(seen.size(), 360u);
  EXPECT_EQ(g.Random(1), 0);
  // An empty range yields 0 instead of an error or a division by zero.
  EXPECT_EQ(g.Random(0), 0);
}

TEST(RandomGeneratorTest, EveryValueOfASmallRangeComesAboutEquallyOften) {
  // A coarse check of the spread only: the bias that the refused draws remove is
  // far too small to show in any number of draws a test can make.
  TRandomGenerator g(99);
  constexpr int kRange = 3;
  constexpr int kDraws = 300000;
  int counts[kRange] = {};
  for (int i = 0; i < kDraws; ++i) ++counts[g.Random(kRange)];
  // The expected count is 100000 with a standard deviation near 258, so 1500 allows almost six
  // deviations.
  for (int count : counts) EXPECT_NEAR(count, kDraws / kRange, 1500);
}

// The refusal that makes Random(n) uniform, raw draw by raw draw: below 2^64 mod n
// a draw is refused, from there on it is taken with its remainder.
struct TDrawCase {
  std::int32_t N;
  std::uint64_t Bound;     // 2^64 mod n
  std::int32_t TopValue;  // (2^64 - 1) mod n
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TDrawCase; otherwise failures show the raw bytes of the case.
void PrintTo(const TDrawCase& c, std::ostream* out) { *out << "n " << c.N; }

class WholeFromDrawTest : public ::testing::TestWithParam<TDrawCase> {};

TEST_P(WholeFromDrawTest, RefusesTheDrawsBelowTheBoundAndTakesTheRest) {
  const TDrawCase& c = GetParam();
  // A bound of 0 means n divides 2^64 and no draw is refused; Bound - 1 would then wrap to the
  // largest draw, which is taken.
  if (c.Bound > 0) {
    EXPECT_EQ(WholeFromDraw(0, c.N), std::nullopt);
    EXPECT_EQ(WholeFromDraw(c.Bound - 1, c.N), std::nullopt);
  }
  // The bound is a remainder of n and so below n, which makes it its own result: for 101, draw 79
  // gives 79.
  EXPECT_EQ(WholeFromDraw(c.Bound, c.N), static_cast<std::int32_t>(c.Bound));
  EXPECT_EQ(WholeFromDraw(c.Bound + 1, c.N), static_cast<std::int32_t>((c.Bound + 1) % c.N));
  // The taken draws number 2^64 - Bound, a multiple of n, so they end on the remainder just before
  // the bound's: 78 for 101, or n - 1 where the bound is 0.
  EXPECT_EQ(WholeFromDraw(UINT64_MAX, c.N), c.TopValue);
}

INSTANTIATE_TEST_SUITE_P(Table, WholeFromDrawTest,
                         ::testing::ValuesIn(std::vector<TDrawCase>{
                             {1, 0, 0},
                             {2, 0, 1},
                             {3, 1, 0},
                             {101, 79, 78},
                             {360, 16, 15},
                             {1610612736, 1073741824, 1073741823},  // 3 x 2^29, whose bound is 2^30
                             {2147483647, 4, 3},
                         }));

}  // namespace
}  // namespace trevolin
