// The program's entry: the application, its one window and the event loop.
#include <QApplication>

#include "CellForm.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  trevolin::TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
