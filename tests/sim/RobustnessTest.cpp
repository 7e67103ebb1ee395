// Robustness of the core: generated number texts against a reference grammar and
// conversion, and worlds built and torn down many times without growth.
#include <gtest/gtest.h>
#include <malloc.h>

#include "ConversionOracle.h"
#include "Errors.h"
#include "NumberConversion.h"
#include "TestHost.h"

namespace trevolin {
namespace {

// Texts built from the characters people type into a number field, both short
// ones exhaustively and longer ones at random.
std::vector<std::string> GeneratedTexts() {
  const std::string alphabet = "0129 +-.,eEax";
  std::vector<std::string> texts = {"", "nan", "inf", "-inf", "infinity", "NaN", "1e308",
                                    "1e309", "-1e4933", "1e-4950", std::string(400, '9'),
                                    "0." + std::string(300, '0') + "1", "2147483647",
                                    "-2147483648", "2147483648", "4294967296"};
  std::vector<std::string> level = {""};
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> next;
    for (const std::string& prefix : level)
      for (char c : alphabet) next.push_back(prefix + c);
    texts.insert(texts.end(), next.begin(), next.end());
    level = std::move(next);
  }
  TRandomGenerator random(2024);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = 5 + random.Random(20);
    for (int j = 0; j < length; ++j) text += alphabet[static_cast<std::size_t>(random.Random(13))];
    texts.push_back(text);
  }
  return texts;
}

TEST(ConversionCorpusTest, WholeNumbersMatchTheGrammarAndAReferenceConversion) {
  for (const std::string& text : GeneratedTexts()) {
    const std::optional<std::int32_t> reference = test::ReferenceWholeNumber(text);
    try {
      const std::int32_t value = StrToInt(text);
      ASSERT_TRUE(reference) << "accepted '" << text << "'";
      ASSERT_EQ(value, *reference) << text;
    } catch (const EConvertError& e) {
      ASSERT_FALSE(reference) << "refused '" << text << "'";
      ASSERT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
  }
}

TEST(ConversionCorpusTest, DecimalNumbersMatchTheGrammarAndAReferenceConversion) {
  for (const char separator : {',', '.'}) {
    for (const std::string& text : GeneratedTexts()) {
      const bool valid = test::IsDecimalText(text, separator);
      try {
        const Extended value = StrToFloat(text, separator);
        ASSERT_TRUE(valid) << "accepted '" << text << "'";
        ASSERT_TRUE(test::IsReferenceDecimal(value, text, separator)) << text;
      } catch (const EConvertError& e) {
        ASSERT_FALSE(valid) << "refused '" << text << "'";
        ASSERT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
      } catch (const EOverflow&) {
        ASSERT_TRUE(valid) << text;
      }
    }
  }
}

// Bytes the heap holds for the program now.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

TEST(TeardownTest, AThousandSetupsAtEveryCellSizeLeaveNothingBehind) {
  test::TWorldFixture f;
  int round = 0;
  // Setups and steps at every cell size, with agents and without.
  const auto setUpAndClear = [&f, &round](int count) {
    for (const int end = round + count; round < end; ++round) {
      f.Host.EditSize = std::to_string(round % 10 + 1);
      f.Host.EditAnzAg = round % 20 < 10 ? "10" : "0";
      f.World.SetupWorld();
      f.World.SimStep();
      f.World.ClearWorld();
      // The fixture's own record of the layers made is not the program's.
      f.Host.Layers.clear();
    }
  };
  // glibc keeps a few freed chunks of every small size at hand for the thread,
  // which mallinfo counts as in use; they take some hundred rounds to fill up,
  // so the rounds that count come after a thousand.
  setUpAndClear(1000);
  const std::size_t settled = HeapInUse();
  setUpAndClear(1000);
  // Under AddressSanitizer the heap is its own; LeakSanitizer checks the end instead.
  if (settled != 0) {
    EXPECT_LE(HeapInUse(), settled + 64 * 1024);
  }
  EXPECT_FALSE(f.World.Exists());
}

TEST(CrowdTest, ThousandsOfAgentsOnTheFinestGridStillStep) {
  test::TWorldFixture f;
  f.Host.EditSize = "1";
  f.Host.EditAnzAg = "2000";
  f.World.SetupWorld();
  f.World.SimStep();
  f.World.SimStep();
  EXPECT_EQ(f.World.StepCount, 2);
  for (const TAgent& agent : f.World.Agents) {
    ASSERT_TRUE(agent.GridX >= 0 && agent.GridX < 404 && agent.GridY >= 0 && agent.GridY < 404);
  }
  for (const TCell& cell : f.World.Cells.Flat()) ASSERT_GE(cell.Value, 0.0);
}

}  // namespace
}  // namespace trevolin
