// The finder window " Finding a Keyword": a progress bar over the word list
// and Cancel; each timer tick scans one chunk.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/ui/message.h"
#include "vmfil32/wordindex/keyword_finder.h"

namespace vm {

int finderWindow(KeywordFinder& finder) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("P1$WINDOW"));
  dialog.setWindowTitle(QStringLiteral(" Finding a Keyword"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Just a moment ...")));
  auto* bar = new QProgressBar;
  bar->setRange(0, 100);
  layout->addWidget(bar);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancel"));
  layout->addWidget(cancel);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
    const bool end = finder.step();
    bar->setValue(finder.percent());
    if (end) {
      timer.stop();
      dialog.accept();
    }
  });
  timer.start();
  rt::ui::ModalScope modal;
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace vm
