// trevolin-trig-tables: writes the tables of sines, cosines and arctangents that
// sim/TrigTables.cpp compiles in, as the x87 unit computes them. Run on x86 in
// the x87 build: trevolin-trig-tables sim/TrigTableData.inc sim/Atan2TableData.inc
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "TrigTables.h"

namespace {

using namespace trevolin;

// Writes x as a braced initialiser of significand and sign with exponent, in hexadecimal, so that
// its bits reach the table without decimal rounding.
std::string BitsText(long double x) {
  const TExtendedBits bits = BitsOf(x);
  char text[64];
  std::snprintf(text, sizeof text, "{0x%016llXu, 0x%04X}",
                static_cast<unsigned long long>(bits.Significand), bits.SignExponent);
  return text;
}

void WriteHeadingTable(std::ostream& out) {
  out << "// Made by trevolin-trig-tables: radians, cosl, sinl.\n";
  // The row's key is the bit pattern of the double, while the functions get the same value
  // widened, which selects their long double overloads.
  for (const double r : EveryHeadingsRadians()) {
    const long double angle = r;
    char text[40];
    std::snprintf(text, sizeof text, "0x%016llXu",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(r)));
    out << "{" << text << ", " << BitsText(std::cos(angle)) << ", " << BitsText(std::sin(angle))
        << "},\n";
  }
}

// The loops run in the order of the index: dy = 0, dx = 1 is written sixth, at (0 + 1) * 3 + 1 + 1
// = 5. Swapping them would misplace entries.
void WriteAtan2Table(std::ostream& out) {
  out << "// Made by trevolin-trig-tables: atan2l(dy, dx) by (dy + 1) * 3 + dx + 1.\n";
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      out << BitsText(std::atan2(static_cast<long double>(dy), static_cast<long double>(dx)))
          << ",\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: trevolin-trig-tables HEADING-TABLE ATAN2-TABLE\n";
    return 2;
  }
  std::ofstream heading(argv[1]);
  WriteHeadingTable(heading);
  std::ofstream atan2(argv[2]);
  WriteAtan2Table(atan2);
  // Closing flushes what is still buffered, so the test below sees late write errors as well as a
  // failed open.
  heading.close();
  atan2.close();
  if (!heading || !atan2) {
    std::cerr << "trevolin-trig-tables: cannot write the tables\n";
    return 1;
  }
}
