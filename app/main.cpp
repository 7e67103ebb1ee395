// The program's entry: its command line, the application, its one window and the
// event loop.
#include <QApplication>

#include <cstdio>

#include "CellForm.h"
#include "CommandLine.h"
#include "DisplayCheck.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  return args;
}

}  // namespace

int main(int argc, char* argv[]) {
  const QStringList args = Arguments(argc, argv);
  if (trevolin::AsksForInformation(args)) {
    // Help and version need no display, so they get an application without one.
    const QCoreApplication application(argc, argv);
    std::fputs(qPrintable(trevolin::InformationText(args)), stdout);
    return 0;
  }
  // Checked before QApplication opens a display, which may not be there.
  std::optional<std::uint64_t> seed;
  try {
    seed = trevolin::SeedOption(args);
  } catch (const trevolin::ECommandLineError& error) {
    std::fprintf(stderr, "trevolin: %s (see --help)\n", error.what());
    return 2;
  }
  if (const std::optional<QString> problem = trevolin::DisplayProblem(args)) {
    std::fprintf(stderr, "trevolin: %s\n", qPrintable(*problem));
    return 1;
  }
  QApplication application(argc, argv);
  trevolin::TForm1 Form1(seed);
  Form1.show();
  return QApplication::exec();
}
