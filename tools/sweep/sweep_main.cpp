// trevolin-sweep: many runs of a Trevolin world over a plan of parameters and
// seeds, on every core and, in shards, across machines.
#include <unistd.h>

#include <QGuiApplication>

#include <iostream>
#include <string>
#include <vector>

#include "Interrupt.h"
#include "Sweep.h"
#include "SweepPictures.h"

int main(int argc, char** argv) {
  trevolin::CatchInterrupts();
  const auto application = trevolin::StartPictureApplication(argv[0]);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return trevolin::SweepMain(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
