/*
 * Turns what is typed in the print dialog's file field into a path in the temporary directory
 * before Qt handles the acceptance, or keeps the dialog open when the name is refused.
 */
#include "vellam32/browse/printfile_dialog.h"

#include <QLineEdit>

#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "vmfil32/store/outputnames.h"

namespace v32 {
namespace {

// The output file field of Qt's dialog (enabled only while printing to a file).
QLineEdit* outputFileField(QPrintDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("filename")); }

}  // namespace

std::string printFileName(const std::string& typed) {
  const std::string dir = vm::temporaryFilePath("");
  const std::string text = rt::clip(typed);
  // The size test is strict, so the directory's own path is not cut to an empty name; it stays
  // whole and goes on to the name check.
  return text.size() > dir.size() && text.compare(0, dir.size(), dir) == 0 ? text.substr(dir.size()) : text;
}

PrintFileDialog::PrintFileDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
  if (QLineEdit* field = outputFileField(*this)) field->setText(rt::toQt(vm::temporaryFilePath(kProposedPrintFile)));
}

void PrintFileDialog::accept() {
  QLineEdit* field = outputFileField(*this);
  if (field && field->isEnabled()) {
    const std::string name = printFileName(rt::fromQt(field->text()));
    std::string why = vm::fileNameRefusal(name);
    if (why.empty() && rt::clip(name).empty()) why = vm::kPathRefusedText;
    if (!why.empty()) {
      vm::refuseFileName(why);
      field->setFocus();
      return;
    }
    // Qt's accept comes next, so the field must hold the full path by then.
    field->setText(rt::toQt(vm::temporaryFilePath(name)));
  }
  QPrintDialog::accept();
}

}  // namespace v32
