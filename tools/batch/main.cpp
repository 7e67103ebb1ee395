// trevolin-batch: runs a Trevolin world without a window, for pictures, films and
// numbers of its trails.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "Interrupt.h"

int main(int argc, char** argv) {
  trevolin::CatchInterrupts();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return trevolin::BatchMain(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
