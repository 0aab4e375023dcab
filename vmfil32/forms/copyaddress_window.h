// The progress window of the address book writer, " Copying ..": a counter
// of the persons walked and an Abort button over an AddressBookRun that its
// timer drives, persons after persons within each tick's time budget.
// Abort, or closing the window any other way, ends the run at an entry
// boundary with the block in hand written out.
//
// CopyAddress starts it and returns at once: with the run's result when
// there is nothing to do, Person cannot be opened or the file cannot be
// made (no window then), else
// with the status Running; the `ended` callback hears the final result
// when the window goes.
#pragma once

#include <functional>
#include <string>

#include "runtime/ui/window.h"
#include "vmfil32/export/copyaddress.h"

class QLabel;
class QPushButton;

namespace vm {

using CopyAddressEnded = std::function<void(const exporting::AddressBookResult&)>;

class CopyAddressWindow : public rt::ui::Window {
 public:
  CopyAddressWindow(std::unique_ptr<exporting::AddressBookRun> run, CopyAddressEnded ended);
  ~CopyAddressWindow() override;
  QString counterText() const;
  QPushButton* abortButton() const { return abort_; }

 protected:
  void onTimer() override;
  void onClosing() override;

 private:
  std::unique_ptr<exporting::AddressBookRun> run_;
  CopyAddressEnded ended_;
  QLabel* counter_;
  QPushButton* abort_;
};

// The progress window of the run going on (one at a time), or nullptr.
CopyAddressWindow* runningCopyAddress();

exporting::AddressBookResult CopyAddress(int32_t format, const std::string& fileName,
                                         CopyAddressEnded ended = {});

}  // namespace vm
