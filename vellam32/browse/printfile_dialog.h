// The print dialog of the print runs: Qt's own, with the rule of every file
// the program writes for the user added to printing to a file. The file
// goes into the temporary directory under the name typed in the dialog's
// output file field, a plain file name (outputnames.h); the field starts
// with "Messages.pdf" of the temporary directory, and a full path of a file
// of that directory counts as its name. Any other name is refused with the
// box that says why, and the dialog stays open for another.
#pragma once

#include <QPrintDialog>
#include <string>

namespace v32 {

inline constexpr const char* kProposedPrintFile = "Messages.pdf";

class PrintFileDialog : public QPrintDialog {
 public:
  explicit PrintFileDialog(QPrinter* printer, QWidget* parent = nullptr);
  void accept() override;
};

// The name of the temporary directory's file that a text typed in the
// output file field names: a full path of a file of that directory gives
// its name, any other text is taken as it stands.
std::string printFileName(const std::string& typed);

}  // namespace v32
