// Print runs of the tests go to a PDF file instead of a printer dialog.
#pragma once

#include <QPrinter>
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

}  // namespace browsetest
