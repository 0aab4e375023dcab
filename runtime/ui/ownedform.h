// A form that is modal to the window that opens it, and to that window only.
//
// A form runs on the thread of the window that opens it: that window waits
// for it and takes no input meanwhile, while the frame and every other
// window stay usable, so that the user can work in another window for the
// form (the task form takes procedures from the procedures browse). A
// QDialog's exec() blocks every window instead; runOwnedForm() runs the
// dialog without application modality, with the opening window disabled,
// in a local event loop until the dialog ends. The dialog stays above the
// frame. The opening window is the one whose handler runs innermost now
// (Procedure::current(), see procedure.h); its numbered events and close
// requests are held back until the form ends, as under any dialog.
#pragma once

class QDialog;

namespace rt::ui {

// Shows the dialog and returns its result when it ends (QDialog::Accepted
// or Rejected).
int runOwnedForm(QDialog& dialog);

}  // namespace rt::ui
