// trevolin-sweep: many runs of a Trevolin world over a plan of parameters and
// seeds, on every core and, in shards, across machines.
#include <unistd.h>

#include <QGuiApplication>
#include <QtGlobal>

#include <iostream>
#include <string>
#include <vector>

#include "Interrupt.h"
#include "Sweep.h"

int main(int argc, char** argv) {
  trevolin::CatchInterrupts();
  // The sheet's lettering needs an application, and no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return trevolin::SweepMain(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
