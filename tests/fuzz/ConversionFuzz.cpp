// Coverage-guided fuzzing of the number conversions: any text either converts to
// the reference value or is refused with the conversion error, never anything else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ConversionOracle.h"
#include "Errors.h"
#include "NumberConversion.h"

namespace {

void CheckWholeNumber(const std::string& text) {
  const auto reference = trevolin::test::ReferenceWholeNumber(text);
  try {
    const std::int32_t value = trevolin::StrToInt(text);
    if (!reference || value != *reference) std::abort();
  } catch (const trevolin::EConvertError&) {
    if (reference) std::abort();
  }
}

void CheckDecimal(const std::string& text, char separator) {
  const bool valid = trevolin::test::IsDecimalText(text, separator);
  try {
    const trevolin::Extended value = trevolin::StrToFloat(text, separator);
    if (!valid || !trevolin::test::IsReferenceDecimal(value, text, separator)) std::abort();
  } catch (const trevolin::EConvertError&) {
    if (valid) std::abort();
  } catch (const trevolin::EOverflow&) {
    if (!valid) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckWholeNumber(text);
  CheckDecimal(text, ',');
  CheckDecimal(text, '.');
  return 0;
}
