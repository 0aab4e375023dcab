// VELLAM32: the main program.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "vmfil32/store/version.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow frame;
  frame.setWindowTitle("Vellamor");
  frame.setCentralWidget(new QMdiArea(&frame));
  frame.resize(900, 600);
  frame.show();
  return app.exec();
}
