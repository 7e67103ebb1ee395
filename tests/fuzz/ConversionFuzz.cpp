// Coverage-guided fuzzing of the number conversions: any text either converts to
// the reference value or is refused with the conversion error, never anything
// else; and the soft kind's reading of every valid decimal text is glibc's.
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ConversionOracle.h"
#include "Errors.h"
#include "ExtendedDecimal.h"
#include "NumberConversion.h"
#include "X87Extended.h"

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

// The soft kind's value of a valid text, bit for bit strtold's, infinities of
// the numbers beyond the range included.
void CheckSoftDecimal(const std::string& text, char separator) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string canonical = trevolin::test::TrimBlanks(text);
  std::replace(canonical.begin(), canonical.end(), separator, '.');
  const long double glibc = strtold_l(canonical.c_str(), nullptr, cLocale);
  if (trevolin::ExtendedFromDecimal(canonical) != trevolin::BitsOf(glibc)) std::abort();
}

void CheckDecimal(const std::string& text, char separator) {
  const bool valid = trevolin::test::IsDecimalText(text, separator);
  if (valid) CheckSoftDecimal(text, separator);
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
