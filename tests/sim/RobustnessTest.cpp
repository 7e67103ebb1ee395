// Robustness of the core: generated number texts against a reference grammar and
// conversion, and worlds built and torn down many times without growth.
#include <gtest/gtest.h>
#include <malloc.h>

#include <charconv>
#include <locale>
#include <regex>
#include <sstream>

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

std::string Trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  return begin == std::string::npos ? "" : text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

TEST(ConversionCorpusTest, WholeNumbersMatchTheGrammarAndAReferenceConversion) {
  const std::regex grammar(R"(^ *[+-]?[0-9]+$)");
  for (const std::string& text : GeneratedTexts()) {
    std::int64_t reference = 0;
    bool inRange = false;
    if (std::regex_match(text, grammar)) {
      std::string digits = Trimmed(text);
      if (digits[0] == '+') digits.erase(0, 1);
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), reference);
      inRange = error == std::errc() && reference >= INT32_MIN && reference <= INT32_MAX;
    }
    try {
      const std::int32_t value = StrToInt(text);
      ASSERT_TRUE(inRange) << "accepted '" << text << "'";
      ASSERT_EQ(value, reference) << text;
    } catch (const EConvertError& e) {
      ASSERT_FALSE(inRange) << "refused '" << text << "'";
      ASSERT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
  }
}

TEST(ConversionCorpusTest, DecimalNumbersMatchTheGrammarAndAReferenceConversion) {
  for (const char separator : {',', '.'}) {
    const std::string sep = separator == '.' ? "\\." : ",";
    const std::regex grammar("^ *[+-]?([0-9]+(" + sep + "[0-9]*)?|" + sep +
                             "[0-9]+)([eE][+-]?[0-9]+)? *$");
    for (const std::string& text : GeneratedTexts()) {
      const bool valid = std::regex_match(text, grammar);
      try {
        const Extended value = StrToFloat(text, separator);
        ASSERT_TRUE(valid) << "accepted '" << text << "'";
        std::string canonical = Trimmed(text);
        std::replace(canonical.begin(), canonical.end(), separator, '.');
        std::istringstream stream(canonical);
        stream.imbue(std::locale::classic());
        long double reference = 0;
        stream >> reference;
        ASSERT_EQ(value, reference) << text;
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
  std::size_t settled = 0;
  for (int round = 0; round < 1000; ++round) {
    f.Host.EditSize = std::to_string(round % 10 + 1);
    f.Host.EditAnzAg = round % 20 < 10 ? "10" : "0";
    f.World.SetupWorld();
    f.World.SimStep();
    f.World.ClearWorld();
    if (round == 19) settled = HeapInUse();
  }
  // Under AddressSanitizer the heap is its own; LeakSanitizer checks the end instead.
  if (settled != 0) {
    EXPECT_LE(HeapInUse(), settled + 64 * 1024);
  }
  EXPECT_FALSE(f.World.Exists());
}

}  // namespace
}  // namespace trevolin
