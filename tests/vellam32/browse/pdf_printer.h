// Print runs of the tests go to a PDF file: through the print dialog as a
// user chooses it there, or straight, without the dialog.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "vellam32/browse/printset.h"

namespace browsetest {

// A printer that writes the PDF file `path`.
inline std::unique_ptr<QPrinter> pdfPrinter(const std::string& path) {
  auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
  p->setOutputFormat(QPrinter::PdfFormat);
  p->setOutputFileName(QString::fromStdString(path));
  return p;
}

// Every print run until the next call (empty: the dialog again) goes to the PDF file.
inline void printToPdf(const std::string& path) {
  if (path.empty())
    v32::setPrinterSource({});
  else
    v32::setPrinterSource([path] { return pdfPrinter(path); });
}

// What a user does in the print dialog (QPrintDialog) to print to a file:
// "Print to File (PDF)" chosen among the printers, the file's name typed
// over the proposed one, Print. False when the dialog lacks one of them.
inline bool printDialogToPdf(QDialog* dialog, const std::string& path) {
  auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  const int pdf = printers ? printers->findText(QStringLiteral("Print to File (PDF)")) : -1;
  if (pdf < 0 || !name || !buttons || !buttons->button(QDialogButtonBox::Ok)) return false;
  printers->setCurrentIndex(pdf);
  name->selectAll();
  QTest::keyClicks(name, QString::fromStdString(path));
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  return true;
}

}  // namespace browsetest
