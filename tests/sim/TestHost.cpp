#include "TestHost.h"

#include <gtest/gtest.h>

namespace trevolin::test {

std::int32_t TScriptedRandom::Random(std::int32_t n) {
  WholeRanges.push_back(n);
  if (Whole.empty()) {
    ADD_FAILURE() << "unexpected Random(" << n << ")";
    return 0;
  }
  const std::int32_t value = Whole.front();
  Whole.pop_front();
  return value;
}

double TScriptedRandom::RandomReal() {
  if (Real.empty()) {
    ADD_FAILURE() << "unexpected RandomReal()";
    return 0.5;
  }
  const double value = Real.front();
  Real.pop_front();
  return value;
}

}  // namespace trevolin::test
