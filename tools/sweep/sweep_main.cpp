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

namespace {

// Qt's notes while it sets up its platform are about windows, which the program
// never shows (the XDG_RUNTIME_DIR one when that is unset, as under cron or
// ssh): only its critical and fatal messages reach standard error.
void OnlyGraveMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  trevolin::CatchInterrupts();
  // The sheet's lettering needs an application, and no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application sees the program's name alone: every option is the
  // program's, none is taken for Qt's own (-platform, -reverse...).
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(OnlyGraveMessages);
  QGuiApplication application(qtArgc, qtArgv);
  qInstallMessageHandler(previous);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return trevolin::SweepMain(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
