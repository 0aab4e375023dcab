// How the library's forms run on the thread of the window that opens them:
// the request is taken from GlobalRequest (and cleared), the dialog runs
// modally at its stored place, and its end is left in GlobalResponse (1
// accepted, 2 not). A form for which the user works in other windows runs
// modal to its opener only (runOwnedForm). And the frame of the forms with
// pages: the pages, the
// " Instructions " box with an explanatory text per page, and "OK"; Esc
// closes the form.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "vmfil32/store/windowsettings.h"

class QPushButton;
class QTabWidget;
class QTextEdit;

namespace vm {

// `run` builds the form for the request and runs it (runDialog); it gives
// true when the form was accepted.
void runForm(const std::function<bool(int32_t request)>& run);
// Shows the dialog modally at its place in the position table and stores
// the place again afterwards; true when it was accepted.
bool runDialog(QDialog& dialog, PositionTable table, uint8_t slot);
// The same, modal to the window that opens it only (rt::ui::runOwnedForm).
bool runOwnedDialog(QDialog& dialog, PositionTable table, uint8_t slot);

class TabbedFormDialog : public QDialog {
 public:
  // `texts`: the explanatory texts (GetMenuText) the box will show.
  TabbedFormDialog(const char* objectName, const QString& title, const char* helpTopic,
                   const QString& okTip, std::initializer_list<uint8_t> texts);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showText(uint8_t text);
  // "OK" pressed.
  virtual void ok() = 0;
  // Another page chosen.
  virtual void pageChosen(int page) = 0;

  QTabWidget* tabs_ = nullptr;
  QTextEdit* instructions_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace vm
